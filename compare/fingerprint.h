#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "archive_table.h"
#include "data_set.h"
#include "palette.h"
#include "picture_info.h"
#include "record_digest.h"
#include "sha256.h"
#include "task_pool.h"

namespace kavelo {

// What one picture looks like and how it is listed: its index record, the
// two values of its data header, and fingerprints of its look that do not
// depend on where its bytes lie in the archive.
struct PictureFingerprint {
    PictureInfo info{};               // the index record as read
    bool headerRead = false;          // version and paletteLength hold values
    std::uint8_t version = 0;
    std::uint32_t paletteLength = 0;
    bool ownPalette = false;          // coloured by its own palette, not the global one
    Digest pixels{};                  // width, height and every colour index
    Digest palette{};                 // the palette that colours it (its own, else the global one)
    // The raw data record's bytes, made as the edition's recordHash says.
    // Two records that agree byte for byte (and in width and height) decode
    // alike, so a picture whose record is unchanged takes its look from the
    // other side without being decoded.
    Digest record{};
    // Comparisons of two folders name records instead of hashing them: two
    // pictures with the same recordId have records alike byte for byte (the
    // reverse need not hold). 0 for none.
    std::uint64_t recordId = 0;
    std::string error;                // why it cannot be read; the look digests are then zero

    bool Readable() const { return error.empty(); }
};

// One direction-and-action sequence of an animation record: direction,
// action, cycle, frame count, mirroring, and the pixels fingerprint of the
// picture every frame shows.
struct SequenceFingerprint {
    std::int16_t direction = 0;
    std::int16_t action = 0;
    Digest digest{};
};

struct AnimationFingerprint {
    std::int32_t number = 0;          // the record's animation number (its hidden palette's key)
    std::vector<SequenceFingerprint> sequences;
    std::string error;                // a block that cannot be walked; the sequences before it are kept
};

// The fingerprints of one edition, by physical number: pictures as the
// picture page counts them, animations as the animation page does (index
// record minus the edition's record base).
struct EditionFingerprints {
    DataSet set = DataSet::Base;
    bool present = false;             // its picture archives were open
    RecordHash recordHash = RecordHash::Xxh3;  // how its pictures' record digests were made
    Digest globalPalette{};           // the global palette that colours the pictures without their own
    std::vector<PictureFingerprint> pictures;
    std::vector<AnimationFingerprint> animations;
};

// How fingerprints are computed: on how many threads, and against which
// other edition (may be null). A picture whose raw record matches the
// reference's picture of the same number byte for byte (by digest) takes
// its look from there instead of being decoded; records are then digested
// as the reference's are.
struct FingerprintOptions {
    int jobs = 1;
    const EditionFingerprints* reference = nullptr;
    // Once set, the workers take no further pictures and the edition comes
    // back incomplete: the caller that set it throws it away.
    const std::atomic<bool>* stop = nullptr;
};

// Whether an edition's picture index and data files are both open.
bool PicturesOpen(const ArchiveTable& table, DataSet set);

// Runs tasks 0 … tasks - 1 on up to jobs threads, this one among them
// and the others lent by the task pool: each thread makes its own worker
// (its buffers and state) with makeWorker() and hands it one task number
// after another; once stop is set, no thread takes another task.
template <class MakeWorker>
void RunTasks(int jobs, std::size_t tasks, const std::atomic<bool>* stop, MakeWorker makeWorker) {
    std::atomic<std::size_t> next{0};
    const std::function<void()> work = [&] {
        auto worker = makeWorker();
        for (std::size_t task = next++; task < tasks; task = next++) {
            if (stop != nullptr && stop->load(std::memory_order_relaxed)) return;
            worker(task);
        }
    };
    const auto threads = std::min<std::size_t>(static_cast<std::size_t>(std::clamp(jobs, 1, 64)), tasks);
    TaskPool::Shared().Run(static_cast<int>(threads) - 1, work);
}

// The bytes of the data record an index record places; false when it is
// longer than any picture's or cannot be read whole.
bool ReadWholeRecord(const ArchiveFile& data, const PictureInfo& info, std::vector<std::uint8_t>& record);

// Fingerprints pictures of one edition one at a time, for one thread.
class PictureFingerprinter {
public:
    // reference: as in FingerprintOptions. remember, for comparing two
    // folders: keep the look of every record decoded, so that a record seen
    // again (many pictures of a game share their bytes) is not decoded and
    // hashed twice, and name records by recordId instead of digesting them
    // (a record that cannot be decoded is still digested, to tell damaged
    // records apart); reference is then not looked at. Otherwise records
    // are digested as the reference's are (with XXH3 without one), and a
    // record whose digest was decoded before takes that look.
    PictureFingerprinter(const ArchiveTable& table, DataSet set, const Digest& globalDigest,
                         const EditionFingerprints* reference = nullptr, bool remember = false);
    // Without a reference, its records digested the given way.
    PictureFingerprinter(const ArchiveTable& table, DataSet set, const Digest& globalDigest, RecordHash recordHash);

    // The picture of this number with this index record; a damaged record
    // comes back with its error.
    void Fingerprint(std::int32_t number, const PictureInfo& info, PictureFingerprint& print);
    // The same with the data record's bytes at hand, read whole by the caller.
    void Fingerprint(std::int32_t number, const PictureInfo& info, std::span<const std::uint8_t> record,
                     PictureFingerprint& print);

private:
    struct Remembered {
        std::vector<std::uint8_t> record;
        std::int32_t width = 0;
        std::int32_t height = 0;
        bool ownPalette = false;
        Digest pixels{};
        Digest palette{};
        std::uint64_t id = 0;
    };
    const Remembered* Recall(std::size_t key, const PictureInfo& info) const;
    // The look of a record decoded before, known by its digest: many
    // pictures of a game share their bytes.
    struct Digested {
        Digest record{};
        std::int32_t width = 0;
        std::int32_t height = 0;
        bool ownPalette = false;
        Digest pixels{};
        Digest palette{};
    };
    static constexpr std::size_t kDigestedLooks = 1 << 15;  // past this many, new looks are not kept
    const Digested* RecallDigest(const Digest& record, const PictureInfo& info) const;
    // Gives print a look known before: the global palette's digest when it
    // has no palette of its own.
    void TakeLook(bool ownPalette, const Digest& pixels, const Digest& palette, PictureFingerprint& print) const;
    // Fingerprints the record in record_.
    void FingerprintRead(std::int32_t number, PictureFingerprint& print);

    const ArchiveFile& data_;
    const Digest& globalDigest_;
    const EditionFingerprints* reference_;
    RecordHash recordHash_;
    bool remember_;
    std::size_t remembered_ = 0;  // bytes of records kept
    std::unordered_multimap<std::size_t, Remembered> looks_;
    std::unordered_multimap<std::uint64_t, Digested> digested_;
    Sha256 hash_;
    std::vector<std::uint8_t> record_;
    std::vector<std::uint8_t> pixels_;
    Palette own_;
};

// A quick key of a record's bytes, from its length and a few of its bytes:
// records whose keys differ are not alike; records with one key may be.
std::uint64_t RecordKey(std::span<const std::uint8_t> record);

// One direction-and-action sequence of an animation record as the file
// holds it, its frames as the physical numbers of the pictures they show.
struct WalkedSequence {
    std::int16_t direction = 0;
    std::int16_t action = 0;
    std::int32_t cycle = 0;
    std::uint16_t mirrored = 0;
    std::vector<std::int32_t> pictures;
};

struct WalkedAnimation {
    std::int32_t number = 0;
    std::vector<WalkedSequence> sequences;  // the whole ones before any damage
    std::string error;                      // a block that cannot be walked
};

// Every animation record of an edition (as the animation page counts them),
// its sequences walked as the loader walks them; none while the animation
// files are closed.
std::vector<WalkedAnimation> WalkAnimations(const ArchiveTable& table, DataSet set);

// The picture a frame shows, by its physical number; null for none.
using FrameLook = std::function<const PictureFingerprint*(std::int32_t picture)>;

// The fingerprint of a walked animation record: each sequence hashed with
// the look of the pictures its frames show.
AnimationFingerprint FingerprintAnimation(WalkedAnimation walked, const FrameLook& look, Sha256& hash);

// The fingerprint of a palette: its entry count and entries.
Digest PaletteDigest(const Palette& palette);

// The fingerprints of one edition of an open installation. An edition
// whose picture files are not both open comes back not present. Damaged
// records are fingerprinted with their error, never thrown.
EditionFingerprints FingerprintEdition(const ArchiveTable& table, DataSet set, const Palette& global,
                                       const FingerprintOptions& options);

// The pictures' look fingerprint, what "the same look" compares: pixels and
// palette together.
inline bool SameLook(const PictureFingerprint& a, const PictureFingerprint& b) {
    return a.Readable() && b.Readable() && a.pixels == b.pixels && a.palette == b.palette;
}

}  // namespace kavelo
