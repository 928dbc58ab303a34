#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "archive_table.h"
#include "catalogue.h"
#include "fingerprint.h"
#include "folder_comparison.h"
#include "palette.h"
#include "picture_reader.h"
#include "snapshot.h"

namespace kavelo {

// One side of a comparison: a game folder, opened as the settings page
// opens it, or a snapshot file. The window compares the open installation
// with either; the command line compares any two.
class ComparisonSide {
public:
    // A file that starts like a snapshot is read as one (a damaged one
    // fails), on up to jobs threads; anything else must be a folder.
    // palette: the global palette's file name for a folder (empty: the
    // first in sorted order). Throws CompareError.
    static std::unique_ptr<ComparisonSide> Open(const std::filesystem::path& path, const std::string& palette = {},
                                                int jobs = 1);

    bool IsSnapshot() const { return snapshot_.has_value(); }
    // The global palette's file name (of the snapshot's folder, for a snapshot).
    const std::string& paletteName() const { return paletteName_; }
    // Whether the edition's picture archives are there.
    bool HasEdition(DataSet set) const;

    // The fingerprints of one edition: made from a snapshot's bytes, computed
    // from a folder on jobs threads (taking the look of byte-for-byte
    // unchanged records from reference, when given) and kept until Forget; a
    // folder's are left incomplete once stop is set (see FingerprintOptions).
    const EditionFingerprints& Fingerprints(DataSet set, int jobs, const EditionFingerprints* reference = nullptr,
                                            const std::atomic<bool>* stop = nullptr);
    // Lets the edition's fingerprints go.
    void Forget(DataSet set);

    // The picture as this side holds it and the palette that colours it,
    // for showing the old version of a changed picture; false for a
    // snapshot that keeps no pictures and for a picture that cannot be read.
    bool ReadPicture(DataSet set, std::int32_t index, PictureImage& image, Palette& palette) const;
    // Whether ReadPicture can give the edition's pictures: always for a
    // folder, for a snapshot when it kept them.
    bool HoldsPictures(DataSet set) const;

    // For a folder: its archives and global palette; for hint texts.
    const GameFolder* game() const { return game_.get(); }
    const ArchiveTable& table() const { return table_; }
    const Palette& global() const { return global_; }

    // Compares this side, the older, with one edition of an open
    // installation: a folder through CompareFolders, a snapshot through
    // CompareSnapshotWithFolder. Once options.stop is set the result is
    // incomplete: throw it away.
    EditionComparison CompareWith(const FolderEdition& after, DataSet set, const FolderComparisonOptions& options = {});
    // Compares this side, the older, with another: a folder through
    // CompareWith; a snapshot against the fingerprints of this side (a
    // folder's taken against the snapshot's). The edition's fingerprints of
    // both are let go afterwards.
    EditionComparison CompareWith(ComparisonSide& after, DataSet set, const FolderComparisonOptions& options = {});

private:
    ComparisonSide() = default;

    ArchiveTable table_;
    std::unique_ptr<GameFolder> game_;
    Palette global_;
    std::string paletteName_;
    std::optional<SnapshotFile> snapshot_;
    std::vector<EditionFingerprints> computed_ = std::vector<EditionFingerprints>(kDataSetCount);
};


}  // namespace kavelo
