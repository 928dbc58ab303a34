#include <cstring>
#include <limits>

#include "animation.h"
#include "archive_error.h"
#include "archive_reader.h"

namespace kavelo {

namespace {

// A candidate's map number holds 1 in its upper 16 bits and the number of
// the animation it colours in the lower ones.
constexpr std::uint32_t kCandidateTag = 1;
constexpr int kTagShift = 16;

// Records are read in pieces of this many, so that a huge index never needs
// one buffer of its whole size.
constexpr std::size_t kRecordsPerRead = 16384;

bool IsCandidate(const PictureInfo& info) {
    return (static_cast<std::uint32_t>(info.mapNumber) >> kTagShift) == kCandidateTag;
}

}  // namespace

AnimationLibrary::CandidateList AnimationLibrary::ReadCandidates(std::uint64_t& length) const {
    if (!table_.IsOpen(DataSet::V3, ArchiveKind::PictureIndex)) throw ArchiveError(ArchiveMessage::HiddenPaletteUnavailable);
    const ArchiveFile& index = table_.entry(DataSet::V3, ArchiveKind::PictureIndex);
    length = index.Length();
    // Physical numbers are signed 32-bit: records beyond that cannot be addressed.
    const std::uint64_t records =
        std::min<std::uint64_t>(length / kIndexRecordSize, std::numeric_limits<std::int32_t>::max());
    const std::uint64_t first = static_cast<std::uint64_t>(kHiddenPaletteFirstRecord);
    auto found = std::make_shared<std::vector<PictureInfo>>();
    if (records <= first) return found;

    std::vector<std::uint8_t> bytes;
    for (std::uint64_t done = first; done < records;) {
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(kRecordsPerRead, records - done));
        bytes.resize(count * kIndexRecordSize);
        // Only whole records count if the file ends early.
        const std::size_t got = index.ReadAt(done * kIndexRecordSize, bytes.data(), bytes.size()) / kIndexRecordSize;
        for (std::size_t i = 0; i < got; ++i) {
            PictureInfo info;
            std::memcpy(&info, bytes.data() + i * kIndexRecordSize, sizeof info);
            if (!IsCandidate(info)) continue;
            // The record's own number is replaced by where it stands, which
            // is what ReadPicture needs.
            info.number = static_cast<std::int32_t>(done + i);
            found->push_back(info);
        }
        if (got < count) break;
        done += count;
    }
    return found;
}

void AnimationLibrary::LoadHiddenPaletteList() {
    std::uint64_t length = 0;
    CandidateList list = ReadCandidates(length);
    std::lock_guard lock(mutex_);
    candidates_ = std::move(list);
    candidatesIndexLength_ = length;
}

AnimationLibrary::CandidateList AnimationLibrary::CurrentCandidates() {
    std::lock_guard lock(mutex_);
    // Read once per V3 index, also when it holds no candidate at all: an
    // edition without hidden palettes is not scanned on every load. A list
    // read from another V3 index (the game folder changed) is read again.
    const bool stale = !candidates_ || !table_.IsOpen(DataSet::V3, ArchiveKind::PictureIndex) ||
                       table_.entry(DataSet::V3, ArchiveKind::PictureIndex).Length() != candidatesIndexLength_;
    // Built under the lock: threads that need it meanwhile wait for this one
    // read instead of each reading the index again.
    if (stale) candidates_ = ReadCandidates(candidatesIndexLength_);
    return candidates_;
}

void AnimationLibrary::FindHiddenPalette(DataSet set, std::int32_t number, Palette& palette) {
    palette.clear();
    // Base and Ex animations never have a hidden palette.
    if (set == DataSet::Base || set == DataSet::Ex) return;
    // The list this lookup walks stays alive while another thread replaces it.
    const CandidateList list = CurrentCandidates();
    // The first candidate wins when several share a map number. Puk2
    // animations take theirs from the V3 pictures as well.
    for (const PictureInfo& candidate : *list) {
        if (candidate.mapNumber != number) continue;
        PictureImage image;
        ReadPicture(table_, DataSet::V3, candidate.number, image, true);
        palette = std::move(image.ownPalette);
        return;
    }
}

std::vector<PictureInfo> AnimationLibrary::candidates() const {
    std::lock_guard lock(mutex_);
    return candidates_ ? *candidates_ : std::vector<PictureInfo>{};
}

void AnimationLibrary::ForgetHiddenPaletteList() {
    std::lock_guard lock(mutex_);
    candidates_ = nullptr;
}

}  // namespace kavelo
