/*
 * Puts a game folder and a snapshot file behind one interface, with the filled snapshot_ deciding
 * in each method which of the two answers. Open is the only way to get an object: it fills either
 * snapshot_ or the archive table and global palette. Fingerprints are held in one slot per data
 * set, shared by Fingerprints, Forget and the side-to-side CompareWith.
 */
#include "comparison_side.h"

#include "native_path.h"
#include "archive_error.h"
#include "compare_error.h"
#include "palette_files.h"

namespace kavelo {

std::unique_ptr<ComparisonSide> ComparisonSide::Open(const std::filesystem::path& path, const std::string& palette,
                                                     int jobs) {
    std::unique_ptr<ComparisonSide> side(new ComparisonSide());
    if (LooksLikeSnapshot(path)) {
        side->snapshot_ = ReadSnapshotFile(path, jobs);
        side->paletteName_ = side->snapshot_->palette;
        return side;
    }
    std::error_code error;
    // With the error_code overload a path that cannot be examined counts as no directory, so the
    // caller gets a CompareError and not a filesystem_error.
    if (!std::filesystem::is_directory(path, error)) throw CompareError(CompareMessage::SourceNotFound, {Utf8FromPath(path)});
    side->game_ = std::make_unique<GameFolder>(side->table_);
    side->game_->Open(Utf8FromPath(path));
    const auto names = ListPalettes(*side->game_, side->global_);
    if (!palette.empty()) {
        if (!LoadPalette(*side->game_, palette, side->global_))
            throw CompareError(CompareMessage::PaletteNotLoaded, {palette});
        side->paletteName_ = palette;
    } else if (!names.empty()) {
        // No LoadPalette call follows on this path: global_ stays as ListPalettes left it.
        side->paletteName_ = names.front();
    }
    return side;
}

bool ComparisonSide::HasEdition(DataSet set) const {
    if (snapshot_) return snapshot_->editions[static_cast<std::size_t>(set)].present;
    return PicturesOpen(table_, set);
}

const EditionFingerprints& ComparisonSide::Fingerprints(DataSet set, int jobs, const EditionFingerprints* reference,
                                                        const std::atomic<bool>* stop) {
    // Each call fills the slot anew, so a reference from an earlier call for the same set shows
    // the new contents, and an empty edition after Forget.
    auto& edition = computed_[static_cast<std::size_t>(set)];
    if (snapshot_)
        edition = snapshot_->editions[static_cast<std::size_t>(set)].Fingerprints();
    else
        edition = FingerprintEdition(table_, set, global_, {jobs, reference, stop});
    return edition;
}

void ComparisonSide::Forget(DataSet set) { computed_[static_cast<std::size_t>(set)] = EditionFingerprints{}; }

EditionComparison ComparisonSide::CompareWith(const FolderEdition& after, DataSet set,
                                             const FolderComparisonOptions& options) {
    if (!snapshot_) return CompareFolders({table_, global_}, after, set, options);
    EditionComparison result =
        CompareSnapshotWithFolder(snapshot_->editions[static_cast<std::size_t>(set)], after, set, options);
    // A stop that arrives after the comparison has finished still discards it, leaving a default
    // result without even its set filled in.
    if (options.stop != nullptr && options.stop->load()) return {};
    return result;
}

EditionComparison ComparisonSide::CompareWith(ComparisonSide& after, DataSet set,
                                             const FolderComparisonOptions& options) {
    EditionComparison result;
    if (!after.IsSnapshot()) {
        result = CompareWith({after.table_, after.global_}, set, options);
    } else {
        // A snapshot's fingerprints are at hand: a folder takes the look of
        // every record left as it was from them.
        const EditionFingerprints& now = after.Fingerprints(set, options.jobs);
        // The newer side must be fingerprinted first, since a folder on this side uses it as
        // reference; a snapshot on this side ignores it.
        result = CompareEditions(Fingerprints(set, options.jobs, &now, options.stop), now, options.keep);
    }
    Forget(set);
    after.Forget(set);
    return result;
}

bool ComparisonSide::HoldsPictures(DataSet set) const {
    return !snapshot_ || snapshot_->pictures[static_cast<std::size_t>(set)].kept;
}

bool ComparisonSide::ReadPicture(DataSet set, std::int32_t index, PictureImage& image, Palette& palette) const {
    if (snapshot_) {
        const auto e = static_cast<std::size_t>(set);
        return ReadKeptPicture(snapshot_->pictures[e], snapshot_->editions[e], index, image, palette);
    }
    try {
        // The qualifier is needed because the member of the same name hides the free function.
        kavelo::ReadPicture(table_, set, index, image, true);
    } catch (const ArchiveError&) {
        // Only an ArchiveError becomes false, with palette left untouched; other exceptions reach
        // the caller.
        return false;
    }
    palette = ChoosePalette(image.ownPalette, global_);
    return true;
}

}  // namespace kavelo
