#include "folder_comparison.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>

#include "animation.h"
#include "fingerprint.h"
#include "picture_decoder.h"
#include "picture_reader.h"
#include "snapshot.h"

namespace kavelo {

namespace {

// Pictures a worker takes at a time; their records are read in one piece
// of a few hundred kilobytes a side (smaller pieces cost more calls, much
// larger ones leave the processor's caches).
constexpr std::size_t kPicturesPerTask = 1024;

// Both sides' fingerprints of a number whose pictures are not alike byte
// for byte (one of them missing for an added or removed number).
struct Unlike {
    std::int32_t index = 0;
    bool inOld = false;
    bool inNew = false;
    PictureFingerprint before;
    PictureFingerprint after;
};

// What the first pass found, as its workers found it: per stretch of
// kPicturesPerTask numbers the entries of that stretch, in order of number.
// Kept apart, not joined into one list: the join alone moved a megabyte of
// fingerprints for 3 000 changed pictures into fresh room.
class UnlikeList {
public:
    explicit UnlikeList(std::size_t stretches) : stretches_(stretches) {}
    std::vector<Unlike>& Stretch(std::size_t task) { return stretches_[task]; }

    // The entry of a picture number, or null when its pictures are alike.
    const Unlike* Find(std::int32_t index) const {
        const auto task = static_cast<std::size_t>(index) / kPicturesPerTask;
        if (index < 0 || task >= stretches_.size()) return nullptr;
        const std::vector<Unlike>& in = stretches_[task];
        const auto at = std::lower_bound(in.begin(), in.end(), index,
                                         [](const Unlike& u, std::int32_t i) { return u.index < i; });
        return at != in.end() && at->index == index ? &*at : nullptr;
    }
    std::size_t size() const {
        std::size_t count = 0;
        for (const auto& in : stretches_) count += in.size();
        return count;
    }
    // Calls each(entry) for every entry in order of number.
    template <class Each>
    void ForEach(Each each) const {
        for (const auto& in : stretches_)
            for (const Unlike& u : in) each(u);
    }

private:
    std::vector<std::vector<Unlike>> stretches_;
};

// Index records first … first + count - 1 of an edition; a record the file
// no longer holds (it shrank meanwhile) reads as zeros, a damaged picture.
void ReadInfos(const ArchiveFile& index, std::size_t first, std::size_t count, std::vector<PictureInfo>& infos) {
    infos.assign(count, PictureInfo{});
    if (count > 0) index.ReadAt(first * kIndexRecordSize, infos.data(), count * kIndexRecordSize);
}

// The data records of a stretch of pictures. Records written one after
// another lie together in the data file: they are read in one piece, each
// then looked at where it lies; records strewn about are read one by one.
class RecordStretch {
public:
    void Read(const ArchiveFile& data, const std::vector<PictureInfo>& infos) {
        data_ = &data;
        std::uint64_t begin = UINT64_MAX, end = 0, total = 0;
        for (const PictureInfo& info : infos) {
            if (info.dataLength > kMaxDataLength) continue;
            begin = std::min<std::uint64_t>(begin, info.dataOffset);
            end = std::max<std::uint64_t>(end, std::uint64_t{info.dataOffset} + info.dataLength);
            total += info.dataLength;
        }
        together_ = begin < end && end - begin <= kMaxStretch && end - begin <= 2 * total + kWindowSlack;
        if (!together_) return;
        begin_ = begin;
        const auto size = static_cast<std::size_t>(end - begin);
        // Room that is read into at once needs no zeros first.
        if (size > room_) {
            bytes_ = std::make_unique_for_overwrite<std::uint8_t[]>(size);
            room_ = size;
        }
        size_ = data.ReadAt(begin, bytes_.get(), size);
    }

    // The record's bytes; false when they cannot be read whole.
    bool Record(const PictureInfo& info, std::span<const std::uint8_t>& record) {
        if (info.dataLength > kMaxDataLength) return false;
        if (together_ && info.dataOffset >= begin_ && info.dataOffset - begin_ + info.dataLength <= size_) {
            record = {bytes_.get() + (info.dataOffset - begin_), info.dataLength};
            return true;
        }
        if (!ReadWholeRecord(*data_, info, scratch_)) return false;
        record = scratch_;
        return true;
    }

private:
    static constexpr std::uint64_t kMaxStretch = 8u << 20;
    static constexpr std::uint64_t kWindowSlack = 64u << 10;
    const ArchiveFile* data_ = nullptr;
    bool together_ = false;
    std::uint64_t begin_ = 0;
    std::size_t size_ = 0;
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t room_ = 0;
    std::vector<std::uint8_t> scratch_;
};

class Side {
public:
    Side(const FolderEdition& edition, DataSet set)
        : table_(edition.table),
          set_(set),
          count_(PictureCount(edition.table, set)),
          global_(PaletteDigest(edition.global)) {}

    std::int32_t count() const { return count_; }
    const Digest& global() const { return global_; }
    const ArchiveFile& index() const { return table_.entry(set_, ArchiveKind::PictureIndex); }
    const ArchiveFile& data() const { return table_.entry(set_, ArchiveKind::PictureData); }
    // Against another folder: records named, and decoded once each.
    PictureFingerprinter Fingerprinter() const { return PictureFingerprinter(table_, set_, global_, nullptr, true); }
    // Against a snapshot: records digested as its are.
    PictureFingerprinter Fingerprinter(RecordHash recordHash) const {
        return PictureFingerprinter(table_, set_, global_, recordHash);
    }

private:
    const ArchiveTable& table_;
    DataSet set_;
    std::int32_t count_;
    Digest global_;
};

// A quick key of a picture's record and size: two pictures whose keys
// differ do not have the same record.
std::uint64_t HeadKey(std::span<const std::uint8_t> record, const PictureInfo& info) {
    return RecordKey(record) ^ (static_cast<std::uint64_t>(static_cast<std::uint32_t>(info.width)) << 32) ^
           static_cast<std::uint32_t>(info.height);
}

// The first pass: every number either side has, in stretches taken by
// jobs workers. What is alike byte for byte is passed over; the rest is
// fingerprinted on both sides.
UnlikeList FindUnlike(const Side& before, const Side& after, const FolderComparisonOptions& options,
                      std::vector<std::uint64_t>& oldHeads) {
    oldHeads.assign(static_cast<std::size_t>(before.count()), 0);
    const auto total = static_cast<std::size_t>(std::max(before.count(), after.count()));
    const bool sameGlobal = before.global() == after.global();
    const std::size_t tasks = (total + kPicturesPerTask - 1) / kPicturesPerTask;
    UnlikeList found(tasks);
    RunTasks(options.jobs, tasks, options.stop, [&] {
        return [&, old = before.Fingerprinter(), now = after.Fingerprinter(), oldInfos = std::vector<PictureInfo>(),
                newInfos = std::vector<PictureInfo>(), oldRecords = RecordStretch(),
                newRecords = RecordStretch()](std::size_t task) mutable {
            std::span<const std::uint8_t> oldRecord, newRecord;
            const std::size_t first = task * kPicturesPerTask;
            const std::size_t last = std::min(first + kPicturesPerTask, total);
            const auto oldLast = std::clamp(static_cast<std::size_t>(before.count()), first, last);
            const auto newLast = std::clamp(static_cast<std::size_t>(after.count()), first, last);
            ReadInfos(before.index(), first, oldLast - first, oldInfos);
            ReadInfos(after.index(), first, newLast - first, newInfos);
            oldRecords.Read(before.data(), oldInfos);
            newRecords.Read(after.data(), newInfos);
            for (std::size_t n = first; n < last; ++n) {
                const bool inOld = n < oldLast;
                const bool inNew = n < newLast;
                const PictureInfo* a = inOld ? &oldInfos[n - first] : nullptr;
                const PictureInfo* b = inNew ? &newInfos[n - first] : nullptr;
                const bool oldRead = inOld && oldRecords.Record(*a, oldRecord);
                const bool newRead = inNew && newRecords.Record(*b, newRecord);
                const bool alike = sameGlobal && oldRead && newRead && SameFields(*a, *b) &&
                                   a->dataLength == b->dataLength &&
                                   std::memcmp(oldRecord.data(), newRecord.data(), oldRecord.size()) == 0;
                if (oldRead) oldHeads[n] = HeadKey(oldRecord, *a);
                if (alike) continue;
                Unlike& unlike = found.Stretch(task).emplace_back();
                unlike.index = static_cast<std::int32_t>(n);
                unlike.inOld = inOld;
                unlike.inNew = inNew;
                // What was read whole is fingerprinted as it lies; the rest
                // is read again, and found damaged, as a snapshot finds it.
                if (oldRead)
                    old.Fingerprint(unlike.index, *a, oldRecord, unlike.before);
                else if (inOld)
                    old.Fingerprint(unlike.index, *a, unlike.before);
                if (newRead)
                    now.Fingerprint(unlike.index, *b, newRecord, unlike.after);
                else if (inNew)
                    now.Fingerprint(unlike.index, *b, unlike.after);
            }
        };
    });
    return found;
}

// The first pass against a snapshot, as FindUnlike: the snapshot's
// fingerprints stand for the older side's records, a newer record alike
// when its digest is theirs.
UnlikeList FindUnlikeInSnapshot(const SnapshotEdition& before, const Side& after,
                                const FolderComparisonOptions& options) {
    const auto oldCount = before.size();
    const auto total = std::max(oldCount, static_cast<std::size_t>(after.count()));
    const bool sameGlobal = before.globalPalette == after.global();
    const std::size_t tasks = (total + kPicturesPerTask - 1) / kPicturesPerTask;
    UnlikeList found(tasks);
    RunTasks(options.jobs, tasks, options.stop, [&] {
        return [&, now = after.Fingerprinter(before.recordHash), sha = std::make_unique<Sha256>(),
                newInfos = std::vector<PictureInfo>(), newRecords = RecordStretch()](std::size_t task) mutable {
            std::span<const std::uint8_t> newRecord;
            const std::size_t first = task * kPicturesPerTask;
            const std::size_t last = std::min(first + kPicturesPerTask, total);
            const auto newLast = std::clamp(static_cast<std::size_t>(after.count()), first, last);
            ReadInfos(after.index(), first, newLast - first, newInfos);
            newRecords.Read(after.data(), newInfos);
            for (std::size_t n = first; n < last; ++n) {
                const bool inOld = n < oldCount;
                const bool inNew = n < newLast;
                const PictureInfo* b = inNew ? &newInfos[n - first] : nullptr;
                const bool newRead = inNew && newRecords.Record(*b, newRecord);
                if (inOld && newRead && before.Readable(n) && (before.OwnPalette(n) || sameGlobal)) {
                    const PictureInfo a = before.Info(n);
                    if (SameFields(a, *b) && a.dataLength == b->dataLength &&
                        before.Record(n) == RecordDigest(before.recordHash, newRecord, *sha))
                        continue;
                }
                Unlike& unlike = found.Stretch(task).emplace_back();
                unlike.index = static_cast<std::int32_t>(n);
                unlike.inOld = inOld;
                unlike.inNew = inNew;
                if (inOld) unlike.before = before.Picture(n);
                if (newRead)
                    now.Fingerprint(unlike.index, *b, newRecord, unlike.after);
                else if (inNew)
                    now.Fingerprint(unlike.index, *b, unlike.after);
            }
        };
    });
    return found;
}

// For each difference that shows a look the older side did not have under
// its number, the first older picture whose data record is byte for byte
// that picture's own, of its size and coloured alike.
void FindSameAs(const Side& before, const Side& after, const UnlikeList& unlike,
                const std::vector<std::uint64_t>& oldHeads, EditionComparison& result) {
    // The differences whose pictures share one record and size (their
    // fingerprints name it alike), its bytes read once, from the first.
    struct Group {
        const PictureInfo* info = nullptr;
        std::vector<std::uint8_t> record;
        std::vector<PictureDifference*> differences;
        std::size_t open = 0;  // differences without their older picture yet
    };
    const bool sameGlobal = before.global() == after.global();
    std::unordered_map<std::uint64_t, Group> byRecord;
    for (PictureDifference& difference : result.pictures) {
        if (!ShowsNewLook(difference.status)) continue;
        const PictureFingerprint& print = unlike.Find(difference.index)->after;
        if (!print.ownPalette && !sameGlobal) continue;  // no older picture is coloured as it is
        Group& group = byRecord[print.recordId];
        group.info = &print.info;
        group.differences.push_back(&difference);
        ++group.open;
    }
    // Older records are read only when their quick key is a group's.
    constexpr std::size_t kKeyBits = 1 << 16;
    auto bucket = [](std::uint64_t key) { return static_cast<std::size_t>(key % kKeyBits); };
    auto keys = std::make_unique<std::bitset<kKeyBits>>();
    std::unordered_multimap<std::uint64_t, Group*> byKey;
    std::size_t open = 0;
    for (auto& [id, group] : byRecord) {
        if (!ReadWholeRecord(after.data(), *group.info, group.record)) continue;
        const std::uint64_t key = HeadKey(group.record, *group.info);
        byKey.emplace(key, &group);
        keys->set(bucket(key));
        open += group.open;
    }
    std::vector<PictureInfo> info;
    std::vector<std::uint8_t> record;
    for (std::size_t n = 0; n < oldHeads.size() && open > 0; ++n) {
        if (!keys->test(bucket(oldHeads[n]))) continue;
        const auto [first, last] = byKey.equal_range(oldHeads[n]);
        if (first == last) continue;
        ReadInfos(before.index(), n, 1, info);
        if (!ReadWholeRecord(before.data(), info.front(), record)) continue;
        const auto index = static_cast<std::int32_t>(n);
        for (auto at = first; at != last; ++at) {
            Group& group = *at->second;
            if (group.open == 0 || group.info->width != info.front().width ||
                group.info->height != info.front().height || group.record != record)
                continue;
            for (PictureDifference* difference : group.differences) {
                if (difference->sameAs || difference->index == index) continue;
                difference->sameAs = index;
                ++result.moved;
                --group.open;
                --open;
            }
        }
    }
}

// The look of the pictures animation frames show: the first pass's
// fingerprints, and those of pictures alike on both sides fingerprinted
// when a frame first needs them.
class FrameLooks {
public:
    FrameLooks(const Side& before, const Side& after, const UnlikeList& unlike)
        : before_(before), after_(after), unlike_(unlike), old_(before.Fingerprinter()), now_(after.Fingerprinter()) {}

    // Whether two frames show the same look, as two fingerprinted records'
    // sequences would find it.
    bool Same(std::int32_t oldPicture, std::int32_t newPicture) {
        const std::int32_t common = std::min(before_.count(), after_.count());
        // Alike byte for byte: passed over by the first pass.
        if (oldPicture == newPicture && oldPicture >= 0 && oldPicture < common && unlike_.Find(oldPicture) == nullptr)
            return true;
        const PictureFingerprint* a = Known(before_, old_, oldPrints_, oldPicture, true);
        const PictureFingerprint* b = Known(after_, now_, newPrints_, newPicture, false);
        if (a == nullptr || b == nullptr) return a == nullptr && b == nullptr && oldPicture == newPicture;
        return a->pixels == b->pixels;
    }

private:
    const PictureFingerprint* Known(const Side& side, PictureFingerprinter& fingerprinter,
                                    std::unordered_map<std::int32_t, PictureFingerprint>& prints, std::int32_t picture,
                                    bool older) {
        if (picture < 0 || picture >= side.count()) return nullptr;
        const PictureFingerprint* print = nullptr;
        if (const Unlike* u = unlike_.Find(picture)) {
            print = older ? &u->before : &u->after;
        } else {
            auto found = prints.find(picture);
            if (found == prints.end()) {
                std::vector<PictureInfo> info;
                ReadInfos(side.index(), static_cast<std::size_t>(picture), 1, info);
                found = prints.emplace(picture, PictureFingerprint{}).first;
                fingerprinter.Fingerprint(picture, info.front(), found->second);
            }
            print = &found->second;
        }
        return print->Readable() ? print : nullptr;
    }

    const Side& before_;
    const Side& after_;
    const UnlikeList& unlike_;
    PictureFingerprinter old_;
    PictureFingerprinter now_;
    std::unordered_map<std::int32_t, PictureFingerprint> oldPrints_;  // alike on both sides
    std::unordered_map<std::int32_t, PictureFingerprint> newPrints_;
};

// The differences of a first pass, in order of number; shown, when given,
// gets for each the newer look to find among the older pictures (null when
// it shows none).
void KeepDifferences(const UnlikeList& unlike, const FolderComparisonOptions& options, EditionComparison& result,
                     std::vector<const PictureFingerprint*>* shown = nullptr) {
    // Room for all at once: grown one by one, they took twice as long.
    result.pictures.reserve(unlike.size());
    if (shown != nullptr) shown->reserve(unlike.size());
    unlike.ForEach([&](const Unlike& u) {
        std::optional<PictureDifference> difference =
            KeptDifference(u.index, u.inOld ? &u.before : nullptr, u.inNew ? &u.after : nullptr, options.keep);
        if (!difference) return;
        if (shown != nullptr) shown->push_back(ShowsNewLook(difference->status) ? &u.after : nullptr);
        result.pictures.push_back(std::move(*difference));
    });
}

}  // namespace

EditionComparison CompareFolders(const FolderEdition& before, const FolderEdition& after, DataSet set,
                                 const FolderComparisonOptions& options) {
    EditionComparison result;
    result.set = set;
    result.oldPresent = PicturesOpen(before.table, set);
    result.newPresent = PicturesOpen(after.table, set);
    // An edition whose picture files are not both open is compared as one
    // without pictures or animations.
    static const ArchiveTable kClosed;
    const ArchiveTable& oldTable = result.oldPresent ? before.table : kClosed;
    const ArchiveTable& newTable = result.newPresent ? after.table : kClosed;
    const Side old({oldTable, before.global}, set);
    const Side now({newTable, after.global}, set);
    result.oldPictures = old.count();
    result.newPictures = now.count();

    std::vector<std::uint64_t> oldHeads;
    const UnlikeList unlike = FindUnlike(old, now, options, oldHeads);
    if (options.stop != nullptr && options.stop->load()) return result;
    KeepDifferences(unlike, options, result);
    FindSameAs(old, now, unlike, oldHeads, result);

    const std::vector<WalkedAnimation> oldAnimations = WalkAnimations(oldTable, set);
    const std::vector<WalkedAnimation> newAnimations = WalkAnimations(newTable, set);
    result.oldAnimations = static_cast<std::int32_t>(oldAnimations.size());
    result.newAnimations = static_cast<std::int32_t>(newAnimations.size());
    FrameLooks looks(old, now, unlike);
    auto sameSequence = [&](const WalkedSequence& a, const WalkedSequence& b) {
        if (a.cycle != b.cycle || a.mirrored != b.mirrored || a.pictures.size() != b.pictures.size()) return false;
        for (std::size_t f = 0; f < a.pictures.size(); ++f)
            if (!looks.Same(a.pictures[f], b.pictures[f])) return false;
        return true;
    };
    result.animations = CompareAnimations(oldAnimations, newAnimations, sameSequence);
    return result;
}

EditionComparison CompareSnapshotWithFolder(const SnapshotEdition& before, const FolderEdition& after, DataSet set,
                                            const FolderComparisonOptions& options) {
    EditionComparison result;
    result.set = set;
    result.oldPresent = before.present;
    result.newPresent = PicturesOpen(after.table, set);
    static const ArchiveTable kClosed;
    const ArchiveTable& newTable = result.newPresent ? after.table : kClosed;
    const Side now({newTable, after.global}, set);
    result.oldPictures = static_cast<std::int32_t>(before.size());
    result.newPictures = now.count();

    const UnlikeList unlike = FindUnlikeInSnapshot(before, now, options);
    if (options.stop != nullptr && options.stop->load()) return result;
    std::vector<const PictureFingerprint*> shown;
    KeepDifferences(unlike, options, result, &shown);
    FindSameLooks(
        before.size(), [&](std::size_t i, Digest& pixels, Digest& palette) { return before.Look(i, pixels, palette); },
        shown, result, options.jobs);

    // A frame shows the newer picture as the first pass saw it: fingerprinted,
    // or alike and so looking as the snapshot's.
    std::unordered_map<std::int32_t, PictureFingerprint> alike;
    const FrameLook look = [&](std::int32_t picture) -> const PictureFingerprint* {
        if (picture < 0 || picture >= now.count()) return nullptr;
        if (const Unlike* u = unlike.Find(picture)) return &u->after;
        auto found = alike.find(picture);
        if (found == alike.end())
            found = alike.emplace(picture, before.Picture(static_cast<std::size_t>(picture))).first;
        return &found->second;
    };
    std::vector<AnimationFingerprint> animations;
    Sha256 hash;
    for (WalkedAnimation& walked : WalkAnimations(newTable, set))
        animations.push_back(FingerprintAnimation(std::move(walked), look, hash));
    result.oldAnimations = static_cast<std::int32_t>(before.animations.size());
    result.newAnimations = static_cast<std::int32_t>(animations.size());
    result.animations = CompareAnimationFingerprints(before.animations, animations);
    return result;
}

}  // namespace kavelo
