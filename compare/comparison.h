#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <optional>
#include <string>
#include <vector>

#include "fingerprint.h"
#include "picture_fields.h"
#include "picture_filter.h"

namespace kavelo {

// How a picture of the newer side stands against the older side, matched
// by physical number. The order is that of the filter field "status":
// status>0 is any difference, status>=2 a different look.
// GCC 12 takes the scoped enumerator Palette for a shadow of the struct
// Palette (it is not: it is only reached as PictureStatus::Palette).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
enum class PictureStatus : std::uint8_t {
    Same = 0,
    Fields = 1,    // the same look; an index field other than dataOffset/dataLength changed
    Palette = 2,   // the same size and colour indices; the palette colouring it changed
    Pixels = 3,    // the colour indices or the size changed (whatever else changed too)
    Added = 4,     // no picture of this number on the older side
    Damaged = 5,   // unreadable on either side, and not the same damaged record on both
    Removed = 6,   // only on the older side
};
#pragma GCC diagnostic pop
inline constexpr int kPictureStatusCount = 7;
// "same", "fields", "palette", "pixels", "added", "damaged", "removed": the
// names of the JSON lists, the CSV kinds and the filter's status words.
const char* StatusName(PictureStatus status);
std::optional<PictureStatus> FindStatus(std::string_view name);

struct FieldChange {
    PictureField field;
    std::int64_t before = 0;
    std::int64_t after = 0;
};

struct PictureDifference {
    std::int32_t index = 0;
    PictureStatus status = PictureStatus::Same;
    std::vector<FieldChange> fields;        // every index field that changed (dataOffset and dataLength aside)
    std::optional<std::int32_t> sameAs;     // the older side shows this look under that number
    std::string oldError;                   // Damaged: why either side cannot be read
    std::string newError;
};

enum class SequenceStatus : std::uint8_t { Added, Removed, Changed };
struct SequenceDifference {
    std::int16_t direction = 0;
    std::int16_t action = 0;
    SequenceStatus status = SequenceStatus::Changed;
};

enum class AnimationStatus : std::uint8_t { Added, Removed, Changed };
struct AnimationDifference {
    std::int32_t record = 0;                 // physical number, as the animation page counts
    AnimationStatus status = AnimationStatus::Changed;
    std::vector<SequenceDifference> sequences;  // Changed: which directions and actions
    std::optional<std::pair<std::int32_t, std::int32_t>> number;  // the record's number, when it changed
    std::string oldError;
    std::string newError;
};

// The differences of one edition between an older and a newer side, in
// ascending order of physical number.
struct EditionComparison {
    DataSet set = DataSet::Base;
    bool oldPresent = false;
    bool newPresent = false;
    std::int32_t oldPictures = 0;
    std::int32_t newPictures = 0;
    std::int32_t oldAnimations = 0;
    std::int32_t newAnimations = 0;
    std::vector<PictureDifference> pictures;
    std::vector<AnimationDifference> animations;
    std::int32_t moved = 0;                  // differences that carry sameAs

    bool Differs() const { return !pictures.empty() || !animations.empty(); }
    std::int32_t Count(PictureStatus status) const;
    // The status of the newer side's picture of this number (Same when
    // nothing differs); what the browse page marks and the filter's
    // "status" field gives.
    PictureStatus StatusOf(std::int32_t index) const;
    const PictureDifference* Find(std::int32_t index) const;
};

// Whether two index records agree in every field a comparison looks at
// (all but dataOffset, dataLength and the reserved bytes), as they stand.
bool SameFields(const PictureInfo& a, const PictureInfo& b);

// The index fields that changed between two records of a picture, where its
// bytes lie (dataOffset, dataLength) aside.
std::vector<FieldChange> ChangedFields(const PictureInfo& before, const PictureInfo& after);

// How the newer side's picture of a number stands against the older one's:
// the difference's index, status, fields and errors (not sameAs). Two
// damaged records are the same damage when their digests agree, which
// tells only when both were made alike (sameRecordHash).
PictureDifference ClassifyPicture(std::int32_t index, const PictureFingerprint& before, const PictureFingerprint& after,
                                  bool sameRecordHash = true);

// Which differing pictures a comparison keeps: given the fields of the
// newer side's picture (the older side's for a removed one) and its status.
using PictureKeep = std::function<bool(const PictureFields& fields, PictureStatus status)>;

// The difference of one number between two sides, either of which may lack
// it (null): ClassifyPicture when both have it, else added (damaged when it
// cannot be read) or removed; nothing when there is none or keep (when
// set) drops it.
std::optional<PictureDifference> KeptDifference(std::int32_t index, const PictureFingerprint* before,
                                                const PictureFingerprint* after, const PictureKeep& keep,
                                                bool sameRecordHash = true);

// Matches two animation records' sequences by direction and action (the
// first of a pair counts, as the loader finds the first) and lists those
// only one record has and those that are not the same by same(old, new).
template <class Sequence, class Same>
std::vector<SequenceDifference> MatchSequences(const std::vector<Sequence>& before, const std::vector<Sequence>& after,
                                               Same same);

// The differences of two editions' animation records (each with number,
// sequences and error), matched by physical number, their sequences by
// MatchSequences with same.
template <class Animation, class Same>
std::vector<AnimationDifference> CompareAnimations(const std::vector<Animation>& before,
                                                   const std::vector<Animation>& after, Same same);

// Whether a difference of this status shows a look the older side did not
// show under its number, which may lie there under another.
inline bool ShowsNewLook(PictureStatus status) {
    return status == PictureStatus::Pixels || status == PictureStatus::Palette || status == PictureStatus::Added;
}

// Gives each difference of result whose look shown[d] holds (null for none)
// the first older picture of that look, when it lies under another number.
void FindSameLooks(const std::vector<PictureFingerprint>& older, const std::vector<const PictureFingerprint*>& shown,
                   EditionComparison& result);
// The same over older pictures known by their look alone: look(i, pixels,
// palette) gives older picture i's, false when it cannot be read; it is
// called on up to jobs threads at once.
using OlderLook = std::function<bool(std::size_t i, Digest& pixels, Digest& palette)>;
void FindSameLooks(std::size_t older, const OlderLook& look, const std::vector<const PictureFingerprint*>& shown,
                   EditionComparison& result, int jobs = 1);

// CompareAnimations over fingerprinted records: sequences alike when their
// digests are.
std::vector<AnimationDifference> CompareAnimationFingerprints(const std::vector<AnimationFingerprint>& before,
                                                              const std::vector<AnimationFingerprint>& after);

// The listing fields of a fingerprinted picture, as ScanPictures gives them.
PictureFields FieldsOf(std::int32_t index, const PictureFingerprint& print);

// The status words in status order, for the filter.
std::span<const char* const> StatusWords();

// Compares two fingerprinted editions: pictures and animations matched by
// physical number. Without keep, every difference is kept. Animations are
// compared whole.
EditionComparison CompareEditions(const EditionFingerprints& before, const EditionFingerprints& after,
                                  const PictureKeep& keep = nullptr);

// The filter field "status" against a finished comparison (export-pictures
// --against, the browse page), or, while one is made, the status of the
// picture being looked at (set).
class ComparisonStatus : public FilterStatus {
public:
    explicit ComparisonStatus(const EditionComparison* comparison = nullptr) : comparison_(comparison) {}
    void set(PictureStatus status) { current_ = status; }
    void set_comparison(const EditionComparison* comparison) { comparison_ = comparison; }
    std::int64_t Status(std::int32_t index) const override {
        return static_cast<std::int64_t>(comparison_ != nullptr ? comparison_->StatusOf(index) : current_);
    }
    std::span<const char* const> Words() const override { return StatusWords(); }

private:
    const EditionComparison* comparison_;
    PictureStatus current_ = PictureStatus::Same;
};

template <class Sequence, class Same>
std::vector<SequenceDifference> MatchSequences(const std::vector<Sequence>& before, const std::vector<Sequence>& after,
                                               Same same) {
    using Key = std::pair<std::int16_t, std::int16_t>;
    std::map<Key, const Sequence*> old;
    for (const auto& s : before) old.emplace(Key(s.direction, s.action), &s);
    std::map<Key, const Sequence*> now;
    for (const auto& s : after) now.emplace(Key(s.direction, s.action), &s);
    std::vector<SequenceDifference> differences;
    auto o = old.begin();
    auto n = now.begin();
    while (o != old.end() || n != now.end()) {
        if (n == now.end() || (o != old.end() && o->first < n->first)) {
            differences.push_back({o->first.first, o->first.second, SequenceStatus::Removed});
            ++o;
        } else if (o == old.end() || n->first < o->first) {
            differences.push_back({n->first.first, n->first.second, SequenceStatus::Added});
            ++n;
        } else {
            if (!same(*o->second, *n->second))
                differences.push_back({n->first.first, n->first.second, SequenceStatus::Changed});
            ++o;
            ++n;
        }
    }
    return differences;
}

template <class Animation, class Same>
std::vector<AnimationDifference> CompareAnimations(const std::vector<Animation>& before,
                                                   const std::vector<Animation>& after, Same same) {
    std::vector<AnimationDifference> differences;
    const std::size_t animations = std::max(before.size(), after.size());
    for (std::size_t a = 0; a < animations; ++a) {
        AnimationDifference difference;
        difference.record = static_cast<std::int32_t>(a);
        if (a >= before.size()) {
            difference.status = AnimationStatus::Added;
        } else if (a >= after.size()) {
            difference.status = AnimationStatus::Removed;
        } else {
            const auto& o = before[a];
            const auto& n = after[a];
            difference.sequences = MatchSequences(o.sequences, n.sequences, same);
            if (o.number != n.number) difference.number = std::pair(o.number, n.number);
            if (o.error != n.error) {
                difference.oldError = o.error;
                difference.newError = n.error;
            }
            if (difference.sequences.empty() && !difference.number && difference.oldError == difference.newError)
                continue;
        }
        differences.push_back(std::move(difference));
    }
    return differences;
}

}  // namespace kavelo
