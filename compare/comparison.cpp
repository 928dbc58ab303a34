/*
 * Matches two sides' pictures by their position in the fingerprint lists, gives each number one
 * status, and then searches the older side for looks that turned up under another number.
 * CompareEditions drives it: each number goes through KeptDifference, which classifies and
 * filters, and the surviving differences go through FindSameLooks once as a batch. Differences are
 * appended in ascending index order, which the binary search in Find depends on. The list of looks
 * handed to FindSameLooks runs parallel to the result's pictures, entry for entry.
 */
#include "comparison.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <climits>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>

namespace kavelo {

namespace {

// Stands in the order of PictureStatus: StatusName indexes it by the enum value and FindStatus
// casts a position back. A new status needs its name at the same place, since an entry left out
// would be a null pointer.
constexpr std::array<const char*, kPictureStatusCount> kStatusNames = {"same",  "fields",  "palette", "pixels",
                                                                       "added", "damaged", "removed"};

// The index fields whose change is a change of the picture: where its bytes
// lie is not.
constexpr std::array<PictureField, 9> kComparedFields = {
    PictureField::Number,        PictureField::OffsetX,        PictureField::OffsetY,
    PictureField::Width,         PictureField::Height,         PictureField::FootprintEast,
    PictureField::FootprintSouth, PictureField::Passable,      PictureField::MapNumber,
};

// Pixels and palette together, so the same colour indices under another palette count as a
// different look.
struct LookKey {
    Digest pixels;
    Digest palette;
    bool operator==(const LookKey&) const = default;
};

struct LookHash {
    // Takes the first eight bytes of each digest. The multiplication keeps two digests that begin
    // alike from cancelling to 0 under the xor. A collision costs only time, because equality
    // compares both digests whole.
    std::size_t operator()(const LookKey& key) const {
        std::uint64_t a = 0, b = 0;
        std::memcpy(&a, key.pixels.data(), sizeof a);
        std::memcpy(&b, key.palette.data(), sizeof b);
        return static_cast<std::size_t>(a ^ (b * 0x9E3779B97F4A7C15ull));
    }
};

}  // namespace

// Has to name the same fields as kComparedFields. ChangedFields returns early on its word, so a
// field added to the list alone would go unnoticed whenever it is the only one that changed.
bool SameFields(const PictureInfo& a, const PictureInfo& b) {
    return a.number == b.number && a.offsetX == b.offsetX && a.offsetY == b.offsetY && a.width == b.width &&
           a.height == b.height && a.footprintEast == b.footprintEast && a.footprintSouth == b.footprintSouth &&
           a.passable == b.passable && a.mapNumber == b.mapNumber;
}

std::vector<FieldChange> ChangedFields(const PictureInfo& before, const PictureInfo& after) {
    if (SameFields(before, after)) return {};
    // Both sides get index 0, as the records are compared for their contents and not for their
    // place.
    const PictureFields a = FieldsOfRecord(0, before);
    const PictureFields b = FieldsOfRecord(0, after);
    std::vector<FieldChange> changes;
    for (const PictureField field : kComparedFields)
        if (a[field] != b[field]) changes.push_back({field, a[field], b[field]});
    return changes;
}

// The strongest change decides the status, pixels before palette before fields, while the field
// list is filled whatever the status. A picture whose pixels changed and whose width went from 64
// to 32 is Pixels, with the width still listed.
PictureDifference ClassifyPicture(std::int32_t index, const PictureFingerprint& before, const PictureFingerprint& after,
                                  bool sameRecordHash) {
    PictureDifference difference;
    difference.index = index;
    difference.fields = ChangedFields(before.info, after.info);
    // Comes before the digests are compared, so those of an unreadable picture never decide a
    // status. The errors are filled in even when the damage is the same on both sides.
    if (!before.Readable() || !after.Readable()) {
        // The same damaged record on both sides is no change.
        const bool sameDamage = !before.Readable() && !after.Readable() && sameRecordHash && before.record == after.record &&
                                before.info.dataLength == after.info.dataLength && difference.fields.empty();
        difference.status = sameDamage ? PictureStatus::Same : PictureStatus::Damaged;
        difference.oldError = before.error;
        difference.newError = after.error;
        return difference;
    }
    if (before.pixels != after.pixels)
        difference.status = PictureStatus::Pixels;
    else if (before.palette != after.palette)
        difference.status = PictureStatus::Palette;
    else if (!difference.fields.empty())
        difference.status = PictureStatus::Fields;
    return difference;
}

std::optional<PictureDifference> KeptDifference(std::int32_t index, const PictureFingerprint* before,
                                                const PictureFingerprint* after, const PictureKeep& keep,
                                                bool sameRecordHash) {
    PictureDifference difference;
    difference.index = index;
    if (before != nullptr && after != nullptr) {
        difference = ClassifyPicture(index, *before, *after, sameRecordHash);
    } else if (after != nullptr) {
        difference.status = after->Readable() ? PictureStatus::Added : PictureStatus::Damaged;
        difference.newError = after->error;
    } else {
        difference.status = PictureStatus::Removed;
    }
    // Unchanged pictures leave here, so keep is never asked about them.
    if (difference.status == PictureStatus::Same) return std::nullopt;
    // The filter sees the newer side's fields, the older side's for a removed picture.
    if (keep && !keep(FieldsOf(index, after != nullptr ? *after : *before), difference.status)) return std::nullopt;
    return difference;
}

const char* StatusName(PictureStatus status) { return kStatusNames[static_cast<std::size_t>(status)]; }

std::optional<PictureStatus> FindStatus(std::string_view name) {
    for (std::size_t k = 0; k < kStatusNames.size(); ++k)
        if (name == kStatusNames[k]) return static_cast<PictureStatus>(k);
    return std::nullopt;
}

std::span<const char* const> StatusWords() { return kStatusNames; }

std::int32_t EditionComparison::Count(PictureStatus status) const {
    return static_cast<std::int32_t>(
        std::count_if(pictures.begin(), pictures.end(), [status](const auto& d) { return d.status == status; }));
}

// Lands on the first index not below the one asked for, then checks it: with differences 3, 7 and
// 12, asking for 5 lands on 7 and gives null. The pointer lasts only until pictures is changed.
const PictureDifference* EditionComparison::Find(std::int32_t index) const {
    const auto at = std::lower_bound(pictures.begin(), pictures.end(), index,
                                     [](const PictureDifference& d, std::int32_t i) { return d.index < i; });
    return at != pictures.end() && at->index == index ? &*at : nullptr;
}

// A difference that keep dropped also reads as Same here, as it is not in the list.
PictureStatus EditionComparison::StatusOf(std::int32_t index) const {
    const PictureDifference* found = Find(index);
    return found != nullptr ? found->status : PictureStatus::Same;
}

PictureFields FieldsOf(std::int32_t index, const PictureFingerprint& print) {
    PictureFields fields = FieldsOfRecord(index, print.info);
    fields.headerRead = print.headerRead;
    // Version and palette length are taken over only when the header was read; otherwise they stay
    // as FieldsOfRecord left them.
    if (print.headerRead) {
        fields.values[static_cast<std::size_t>(PictureField::Version)] = print.version;
        fields.values[static_cast<std::size_t>(PictureField::PaletteLength)] = print.paletteLength;
    }
    fields.error = print.error;
    return fields;
}

void FindSameLooks(const std::vector<PictureFingerprint>& older, const std::vector<const PictureFingerprint*>& shown,
                   EditionComparison& result) {
    FindSameLooks(
        older.size(),
        [&](std::size_t i, Digest& pixels, Digest& palette) {
            if (!older[i].Readable()) return false;
            pixels = older[i].pixels;
            palette = older[i].palette;
            return true;
        },
        shown, result);
}

void FindSameLooks(std::size_t older, const OlderLook& look, const std::vector<const PictureFingerprint*>& shown,
                   EditionComparison& result, int jobs) {
    // Each look looked for, with the first older picture found of it so far:
    // the workers look it up in the map they share and lower the number.
    constexpr std::int32_t kNone = INT32_MAX;
    // The index is mutable because workers reach it through a const map. A failed exchange reloads
    // seen, so the loop ends once another thread has stored a lower number: 700 and 40 leave 40 in
    // either order.
    struct First {
        mutable std::atomic<std::int32_t> index{kNone};
        void Lower(std::int32_t i) const {
            std::int32_t seen = index.load(std::memory_order_relaxed);
            while (i < seen && !index.compare_exchange_weak(seen, i, std::memory_order_relaxed)) {
            }
        }
    };
    std::unordered_map<LookKey, First, LookHash> looks;
    // The older pictures are many and the looks looked for few: a bit per
    // bucket of the pixels' digest passes over most without a lookup.
    constexpr std::size_t kBuckets = 1 << 16;
    // The first two bytes make a number below kBuckets: 1 and 2 give 1 * 256 + 2 = 258.
    auto bucket = [](const Digest& pixels) { return std::size_t{pixels[0]} << 8 | pixels[1]; };
    auto wanted = std::make_unique<std::bitset<kBuckets>>();
    for (const PictureFingerprint* print : shown) {
        if (print == nullptr) continue;
        // Differences with the same look share one entry. The atomic can be neither copied nor
        // moved, so the entry is built in place.
        looks.try_emplace(LookKey{print->pixels, print->palette});
        wanted->set(bucket(print->pixels));
    }
    if (looks.empty()) return;
    // Stretches of older pictures on the jobs threads, each keeping the
    // lowest number it finds of a look; 100 000 pictures took 0.4 ms on one.
    constexpr std::size_t kStretch = 8192;
    const auto& found = std::as_const(looks);  // looked up from every thread, never changed
    // Rounded up so the last, shorter stretch is covered: 20000 older pictures make 3 tasks, the
    // third running from 16384 to 19999. Each worker made by the outer lambda has its own key to
    // fill.
    RunTasks(jobs, (older + kStretch - 1) / kStretch, nullptr, [&] {
        return [&, key = LookKey{}](std::size_t task) mutable {
            for (std::size_t i = task * kStretch; i < std::min(older, (task + 1) * kStretch); ++i) {
                // The order matters: look fills the key that the bucket test reads, and a false
                // from it means the key must not be used.
                if (!look(i, key.pixels, key.palette) || !wanted->test(bucket(key.pixels))) continue;
                const auto at = found.find(key);
                if (at != found.end()) at->second.Lower(static_cast<std::int32_t>(i));
            }
        };
    });
    for (std::size_t d = 0; d < result.pictures.size(); ++d) {
        if (shown[d] == nullptr) continue;
        // The lookup cannot miss, since every non-null look was entered above.
        const std::int32_t first = looks.find(LookKey{shown[d]->pixels, shown[d]->palette})->second.index.load();
        PictureDifference& difference = result.pictures[d];
        if (first != kNone && first != difference.index) {
            difference.sameAs = first;
            ++result.moved;
        }
    }
}

std::vector<AnimationDifference> CompareAnimationFingerprints(const std::vector<AnimationFingerprint>& before,
                                                              const std::vector<AnimationFingerprint>& after) {
    return CompareAnimations(before, after, [](const auto& x, const auto& y) { return x.digest == y.digest; });
}

EditionComparison CompareEditions(const EditionFingerprints& before, const EditionFingerprints& after,
                                  const PictureKeep& keep) {
    EditionComparison result;
    result.set = after.set;
    result.oldPresent = before.present;
    result.newPresent = after.present;
    result.oldPictures = static_cast<std::int32_t>(before.pictures.size());
    result.newPictures = static_cast<std::int32_t>(after.pictures.size());
    result.oldAnimations = static_cast<std::int32_t>(before.animations.size());
    result.newAnimations = static_cast<std::int32_t>(after.animations.size());

    // Runs to the longer list, so at least one of old and now is there in each round.
    const std::size_t total = std::max(before.pictures.size(), after.pictures.size());
    std::vector<const PictureFingerprint*> shownLooks;  // per difference: the look to find on the older side, if any
    for (std::size_t i = 0; i < total; ++i) {
        const PictureFingerprint* old = i < before.pictures.size() ? &before.pictures[i] : nullptr;
        const PictureFingerprint* now = i < after.pictures.size() ? &after.pictures[i] : nullptr;
        std::optional<PictureDifference> difference =
            KeptDifference(static_cast<std::int32_t>(i), old, now, keep, before.recordHash == after.recordHash);
        if (!difference) continue;
        // Pushed together with the difference, also when null, to keep both lists in step. The
        // statuses ShowsNewLook accepts all have a newer picture.
        shownLooks.push_back(ShowsNewLook(difference->status) ? now : nullptr);
        result.pictures.push_back(std::move(*difference));
    }

    // Searches all older pictures, including those whose own difference was filtered out.
    FindSameLooks(before.pictures, shownLooks, result);

    result.animations = CompareAnimationFingerprints(before.animations, after.animations);
    return result;
}

}  // namespace kavelo
