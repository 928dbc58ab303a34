#include "snapshot.h"

#include <zlib.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>

#include "archive_error.h"
#include "archive_file.h"
#include "compare_error.h"
#include "export_error.h"
#include "native_path.h"
#include "output_file.h"
#include "palette_files.h"
#include "picture_decoder.h"
#include "record_digest.h"
#include "system_file.h"

namespace kavelo {

namespace {

// An edition's payload:
//   u8 edition, u8 present, u8 how record digests were made (1 SHA-256,
//   2 XXH3-128; format 1 has no such byte: SHA-256), 16 global palette digest,
//   u32 pictures, then per picture:
//     40 index record, u8 flags (1 header read, 2 own palette, 4 error),
//     u8 version, u32 paletteLength, 16 record digest,
//     16 pixels digest and, with an own palette, 16 palette digest (unless error),
//     u16 length and the error text (error only)
//   u32 animations, then per animation:
//     i32 number, u8 flags (4 error), u16 sequences, per sequence
//     i16 direction, i16 action, 16 digest; u16 length and the error text (error only)
// The pictures of an edition ('L'):
//   u8 edition, u16 global palette entries, u32 per entry (0x00RRGGBB),
//   u32 records, per record u32 length and its bytes,
//   u32 pictures (as many as the edition's), u32 record per picture
//   (0xFFFFFFFF: none, the picture could not be read)
constexpr std::uint8_t kHeaderRead = 1;
constexpr std::uint8_t kOwnPalette = 2;
// Shared by pictures and animations, so both mark an error with the same bit.
constexpr std::uint8_t kError = 4;
// The fewest bytes a picture and an animation take: counts are checked
// against them before anything is allocated.
constexpr std::size_t kMinPictureBytes = kIndexRecordSize + 1 + 1 + 4 + 16;
// An animation with no sequences and no error takes just these 7 bytes.
constexpr std::size_t kMinAnimationBytes = 4 + 1 + 2;
constexpr std::size_t kSequenceBytes = 2 + 2 + 16;
// The largest size that the u16 before an error text can hold.
constexpr std::size_t kMaxErrorBytes = 0xFFFF;

// Appends values just as they lie in memory, so the bytes match the little-endian format on a
// little-endian machine.
class Writer {
public:
    std::vector<std::uint8_t> bytes;
    template <typename T>
    void Put(T value) {
        // The width in the file is sizeof T, which is why callers cast to an exact type first. T
        // must be trivially copyable.
        const auto at = bytes.size();
        bytes.resize(at + sizeof value);
        std::memcpy(bytes.data() + at, &value, sizeof value);
    }
    void PutBytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    }
    void PutText(const std::string& text) {
        // Longer text is cut, so that the length written and the bytes that follow agree.
        const std::size_t size = std::min(text.size(), kMaxErrorBytes);
        Put(static_cast<std::uint16_t>(size));
        PutBytes(text.data(), size);
    }
    // A section: tag, then its length written when it is complete.
    std::size_t Begin(char tag) {
        Put(static_cast<std::uint8_t>(tag));
        const std::size_t at = bytes.size();
        Put(std::uint64_t{0});
        // An offset and not a pointer, since later writes may move the vector's storage.
        return at;
    }
    void End(std::size_t at) {
        // Counts only the payload: with the length field at 13 and 30 bytes written so far, 30 -
        // 13 - 8 gives 9.
        const std::uint64_t length = bytes.size() - at - sizeof(std::uint64_t);
        std::memcpy(bytes.data() + at, &length, sizeof length);
    }
};

// Reads one section from front to back. Each read passes Need() first, so a damaged length or
// count ends in a CompareError and not in a read past the end. It holds name by reference and the
// bytes as a span, so both must outlive it. base is the section's place in the file, which makes
// the positions in errors count from the file's start.
class Reader {
public:
    Reader(std::span<const std::uint8_t> bytes, const std::string& name, std::size_t base)
        : bytes_(bytes), name_(name), base_(base) {}
    template <typename T>
    T Get() {
        T value;
        GetBytes(&value, sizeof value);
        return value;
    }
    void GetBytes(void* out, std::size_t size) {
        Need(size);
        if (size == 0) return;  // out may be the no-room of an empty vector
        std::memcpy(out, bytes_.data() + at_, size);
        at_ += size;
    }
    std::string GetText() {
        const auto size = Get<std::uint16_t>();
        // Checked before the string is built, because the constructor reads the bytes directly.
        Need(size);
        std::string text(reinterpret_cast<const char*>(bytes_.data() + at_), size);
        at_ += size;
        return text;
    }
    // The next size bytes where they lie.
    std::span<const std::uint8_t> GetSpan(std::size_t size) {
        Need(size);
        // The span owns nothing and is valid only as long as the bytes under the Reader.
        const auto span = bytes_.subspan(at_, size);
        at_ += size;
        return span;
    }
    void Skip(std::size_t size) {
        Need(size);
        at_ += size;
    }
    std::size_t Position() const { return at_; }
    std::size_t Left() const { return bytes_.size() - at_; }
    // A count that the bytes left cannot hold is damage.
    void CheckCount(std::uint64_t count, std::size_t each) {
        // Dividing avoids the overflow that count * each could have. With 100 bytes left and 20
        // for each, 5 pass and 6 are damage. each must not be zero.
        if (count > Left() / each) Damaged();
    }
    [[noreturn]] void Damaged() const {
        throw CompareError(CompareMessage::SnapshotDamaged, {name_, std::to_string(base_ + at_)});
    }

private:
    void Need(std::size_t size) const {
        // Compares with what is left instead of adding to at_, so a huge size cannot wrap around.
        if (size > Left()) Damaged();
    }
    std::span<const std::uint8_t> bytes_;
    const std::string& name_;
    std::size_t base_;
    std::size_t at_ = 0;
};

// SnapshotScanner::Edition reads these fields back in the same order, and SnapshotEdition finds a
// picture's fields by fixed offsets, so a change here needs both of them changed and a new format
// version.
void PutEdition(Writer& out, const EditionFingerprints& edition) {
    out.Put(static_cast<std::uint8_t>(edition.set));
    out.Put(static_cast<std::uint8_t>(edition.present ? 1 : 0));
    out.Put(static_cast<std::uint8_t>(edition.recordHash));
    out.PutBytes(edition.globalPalette.data(), sizeof(Digest));
    out.Put(static_cast<std::uint32_t>(edition.pictures.size()));
    for (const auto& p : edition.pictures) {
        out.PutBytes(&p.info, kIndexRecordSize);
        // A readable picture with its header read and its own palette gets 1 | 2 = 3. The flags
        // tell the reader which fields follow the record digest.
        const std::uint8_t flags = static_cast<std::uint8_t>((p.headerRead ? kHeaderRead : 0) |
                                                             (p.ownPalette ? kOwnPalette : 0) |
                                                             (p.Readable() ? 0 : kError));
        out.Put(flags);
        out.Put(p.version);
        out.Put(p.paletteLength);
        out.PutBytes(p.record.data(), sizeof(Digest));
        if (p.Readable()) {
            out.PutBytes(p.pixels.data(), sizeof(Digest));
            // Without an own palette nothing is written, and SnapshotEdition::Look() supplies the
            // edition's global palette digest instead.
            if (p.ownPalette) out.PutBytes(p.palette.data(), sizeof(Digest));
        } else {
            // The text takes the place of the pixels digest, at the same offset.
            out.PutText(p.error);
        }
    }
    out.Put(static_cast<std::uint32_t>(edition.animations.size()));
    for (const auto& a : edition.animations) {
        out.Put(a.number);
        out.Put(static_cast<std::uint8_t>(a.error.empty() ? 0 : kError));
        out.Put(static_cast<std::uint16_t>(std::min<std::size_t>(a.sequences.size(), 0xFFFF)));
        // Stops at the same limit as the count above, or the reader would take the extra sequences
        // for the next animation.
        for (std::size_t s = 0; s < a.sequences.size() && s < 0xFFFF; ++s) {
            out.Put(a.sequences[s].direction);
            out.Put(a.sequences[s].action);
            out.PutBytes(a.sequences[s].digest.data(), sizeof(Digest));
        }
        if (!a.error.empty()) out.PutText(a.error);
    }
}

// kept.recordOf must have one entry for each picture of the edition written just before, since
// GetPictures() refuses any other number.
void PutPictures(Writer& out, DataSet set, const SnapshotPictures& kept) {
    out.Put(static_cast<std::uint8_t>(set));
    // The reader refuses more than kFullPaletteSize entries, so no more are written.
    const std::size_t entries = std::min(kept.global.size(), kFullPaletteSize);
    out.Put(static_cast<std::uint16_t>(entries));
    out.PutBytes(kept.global.data(), entries * sizeof(std::uint32_t));
    out.Put(static_cast<std::uint32_t>(kept.records.size()));
    for (const auto& record : kept.records) {
        out.Put(static_cast<std::uint32_t>(record.size()));
        out.PutBytes(record.data(), record.size());
    }
    out.Put(static_cast<std::uint32_t>(kept.recordOf.size()));
    out.PutBytes(kept.recordOf.data(), kept.recordOf.size() * sizeof(std::uint32_t));
}

// Reads the rest of an 'L' section after the caller has taken the edition byte. The records point
// into the section's bytes; store stays empty, and it is for the caller to keep those bytes alive
// or copy the records.
SnapshotPictures GetPictures(Reader& in, std::size_t pictures) {
    SnapshotPictures kept;
    kept.kept = true;
    const auto entries = in.Get<std::uint16_t>();
    if (entries > kFullPaletteSize) in.Damaged();
    kept.global.resize(entries);
    in.GetBytes(kept.global.data(), entries * sizeof(std::uint32_t));
    const auto records = in.Get<std::uint32_t>();
    // Even an empty record takes its 4-byte length, so this bounds the resize below by the bytes
    // that are there.
    in.CheckCount(records, sizeof(std::uint32_t));
    kept.records.resize(records);
    for (auto& record : kept.records) {
        const auto length = in.Get<std::uint32_t>();
        // Keeps a record within the length limit before its bytes are taken.
        if (length > kMaxDataLength) in.Damaged();
        record = in.GetSpan(length);
    }
    // One record (or none) for each of the edition's pictures.
    if (in.Get<std::uint32_t>() != pictures) in.Damaged();
    in.CheckCount(pictures, sizeof(std::uint32_t));
    kept.recordOf.resize(pictures);
    in.GetBytes(kept.recordOf.data(), pictures * sizeof(std::uint32_t));
    // Checked once here, so that ReadKeptPicture can index records with these numbers directly.
    for (const std::uint32_t record : kept.recordOf)
        if (record != kNoRecord && record >= records) in.Damaged();
    // Bytes left over mean that the counts and the contents disagree.
    if (in.Left() != 0) in.Damaged();
    return kept;
}

std::uint32_t Crc(std::span<const std::uint8_t> bytes) {
    // With a null buffer zlib returns the starting value of the CRC.
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes lengths as unsigned int: large files go in pieces.
    for (std::size_t at = 0; at < bytes.size();) {
        // Pieces of at most 1 GiB fit in uInt, and each call carries on from the CRC so far: 2.5
        // GiB takes three calls.
        const std::size_t piece = std::min<std::size_t>(bytes.size() - at, 1u << 30);
        crc = crc32(crc, bytes.data() + at, static_cast<uInt>(piece));
        at += piece;
    }
    return static_cast<std::uint32_t>(crc);
}

// Points kept's records at bytes, which holds them one after another, the
// ith ending at ends[i], and keeps bytes with them.
void HoldRecords(SnapshotPictures& kept, std::vector<std::uint8_t> bytes, const std::vector<std::size_t>& ends) {
    // The bytes move into their final store before any span is made, so no later reallocation can
    // leave the spans dangling.
    const auto store = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    kept.records.clear();
    // begin takes the old ends[i] as i advances. Ends of 5, 5 and 12 give records of 5, 0 and 7
    // bytes.
    for (std::size_t i = 0, begin = 0; i < ends.size(); begin = ends[i++])
        kept.records.emplace_back(store->data() + begin, ends[i] - begin);
    // Copies of kept share the store, so the records stay valid as long as one copy lives.
    kept.store = store;
}

}  // namespace

// Finds and checks every picture and animation of an edition's section
// without making their fingerprints: those are made where they lie when
// asked for.
class SnapshotScanner {
public:
    // The scan uses this file's flags and the accessors use the class's own; if they differed, the
    // accessors would read fields at places the scan had not checked.
    static_assert(SnapshotEdition::kOwnPaletteFlag == kOwnPalette && SnapshotEdition::kErrorFlag == kError);

    // in must stand at the first byte of content, because the positions it reports become offsets
    // from bytes_. The accessors make no bounds checks of their own and rely on this scan having
    // passed over every field they read.
    static SnapshotEdition Edition(Reader& in, std::span<const std::uint8_t> content, std::uint32_t version) {
        SnapshotEdition edition;
        edition.bytes_ = content.data();
        const auto set = in.Get<std::uint8_t>();
        if (set >= kDataSetCount) in.Damaged();
        edition.set = static_cast<DataSet>(set);
        edition.present = in.Get<std::uint8_t>() != 0;
        // Format 1 has no byte for this, and its record digests are SHA-256.
        edition.recordHash = RecordHash::Sha256;
        if (version >= 2) {
            const auto hash = in.Get<std::uint8_t>();
            if (hash != static_cast<std::uint8_t>(RecordHash::Sha256) && hash != static_cast<std::uint8_t>(RecordHash::Xxh3))
                in.Damaged();
            edition.recordHash = static_cast<RecordHash>(hash);
        }
        in.GetBytes(edition.globalPalette.data(), sizeof(Digest));
        const auto pictures = in.Get<std::uint32_t>();
        // Comes before reserve(), so that a damaged count cannot ask for far more memory than the
        // section could justify.
        in.CheckCount(pictures, kMinPictureBytes);
        edition.at_.reserve(pictures);
        for (std::uint32_t k = 0; k < pictures; ++k) {
            edition.at_.push_back(in.Position());
            in.Skip(kIndexRecordSize);
            const auto flags = in.Get<std::uint8_t>();
            // An unknown flag is refused, since the fields after it could not be told apart.
            if ((flags & ~(kHeaderRead | kOwnPalette | kError)) != 0) in.Damaged();
            in.Skip(1 + 4 + sizeof(Digest));  // version, paletteLength, record digest
            if ((flags & kError) == 0) {
                // The pixels digest alone takes 16 bytes, with an own palette's digest 32.
                in.Skip(sizeof(Digest) * ((flags & kOwnPalette) != 0 ? 2 : 1));
            } else {
                // An error without its text would read as a good picture.
                const auto size = in.Get<std::uint16_t>();
                if (size == 0) in.Damaged();
                in.Skip(size);
            }
        }
        const auto animations = in.Get<std::uint32_t>();
        in.CheckCount(animations, kMinAnimationBytes);
        edition.animations.resize(animations);
        for (auto& a : edition.animations) {
            a.number = in.Get<std::int32_t>();
            const auto flags = in.Get<std::uint8_t>();
            if ((flags & ~kError) != 0) in.Damaged();
            const auto sequences = in.Get<std::uint16_t>();
            // Each sequence has a fixed size, so this check covers the whole array before it is
            // allocated.
            in.CheckCount(sequences, kSequenceBytes);
            a.sequences.resize(sequences);
            for (auto& s : a.sequences) {
                s.direction = in.Get<std::int16_t>();
                s.action = in.Get<std::int16_t>();
                in.GetBytes(s.digest.data(), sizeof(Digest));
            }
            if ((flags & kError) != 0) {
                a.error = in.GetText();
                if (a.error.empty()) in.Damaged();
            }
        }
        // The counts must account for the section to its last byte.
        if (in.Left() != 0) in.Damaged();
        return edition;
    }
};

// n must be below size(), as nothing here checks it. Fields are copied out with memcpy because a
// picture can start at any offset, aligned or not.
PictureFingerprint SnapshotEdition::Picture(std::size_t n) const {
    const std::uint8_t* at = bytes_ + at_[n];
    PictureFingerprint p;
    p.info = Info(n);
    p.headerRead = (Flags(n) & kHeaderRead) != 0;
    p.ownPalette = OwnPalette(n);
    p.version = at[kVersionAt];
    std::memcpy(&p.paletteLength, at + kPaletteLengthAt, sizeof p.paletteLength);
    p.record = Record(n);
    // Look() fills both digests for a readable picture. When it returns false, the error's length
    // and text lie where the pixels digest would be.
    if (!Look(n, p.pixels, p.palette)) {
        std::uint16_t size = 0;
        std::memcpy(&size, at + kErrorAt, sizeof size);
        p.error.assign(reinterpret_cast<const char*>(at + kErrorAt + sizeof size), size);
    }
    return p;
}

// Makes every fingerprint at once, so the result no longer depends on the file's bytes.
EditionFingerprints SnapshotEdition::Fingerprints() const {
    EditionFingerprints edition;
    edition.set = set;
    edition.present = present;
    edition.recordHash = recordHash;
    edition.globalPalette = globalPalette;
    edition.pictures.reserve(size());
    for (std::size_t n = 0; n < size(); ++n) edition.pictures.push_back(Picture(n));
    edition.animations = animations;
    return edition;
}

namespace {

// One section's header: its tag and where its payload lies.
struct Section {
    char tag = 0;
    std::size_t payload = 0;  // where the payload starts
    std::size_t length = 0;   // the payload's length, within the bytes
    std::size_t end() const { return payload + length; }
};

// The header of the section at at; none when the bytes end before its
// header or its payload does.
std::optional<Section> SectionAt(std::span<const std::uint8_t> bytes, std::size_t at) {
    if (bytes.size() - at < 1 + sizeof(std::uint64_t)) return std::nullopt;
    std::uint64_t length = 0;
    std::memcpy(&length, bytes.data() + at + 1, sizeof length);
    const std::size_t payload = at + 1 + sizeof length;
    if (length > bytes.size() - payload) return std::nullopt;
    return Section{static_cast<char>(bytes[at]), payload, static_cast<std::size_t>(length)};
}

// Where the check section starts, found from the section headers alone
// (SIZE_MAX when they break off before it), so that the check is made
// beside the reading of the sections.
std::size_t FindCheck(std::span<const std::uint8_t> bytes, std::size_t at) {
    for (std::optional<Section> section; (section = SectionAt(bytes, at)); at = section->end())
        if (section->tag == 'Z') return at;
    return SIZE_MAX;
}

// Reads the sections from at on into snapshot, up to the check section,
// where it returns.
std::size_t ReadSections(std::span<const std::uint8_t> bytes, std::size_t at, const std::string& name,
                         std::uint32_t version, SnapshotFile& snapshot) {
    for (;;) {
        const std::optional<Section> section = SectionAt(bytes, at);
        if (!section) throw CompareError(CompareMessage::SnapshotTruncated, {name});
        const char tag = section->tag;
        const std::size_t payload = section->payload;
        if (tag == 'Z') return at;
        const auto content = bytes.subspan(payload, section->length);
        if (tag == 'P') {
            snapshot.palette.assign(reinterpret_cast<const char*>(content.data()), content.size());
        } else if (tag == 'E') {
            Reader in(content, name, payload);
            snapshot.editions.push_back(SnapshotScanner::Edition(in, content, version));
            snapshot.pictures.emplace_back();
        } else if (tag == 'L') {
            // The pictures of the edition just read, and of no other.
            Reader in(content, name, payload);
            const auto set = in.Get<std::uint8_t>();
            if (snapshot.editions.empty() || snapshot.pictures.back().kept ||
                set != static_cast<std::uint8_t>(snapshot.editions.back().set))
                in.Damaged();
            snapshot.pictures.back() = GetPictures(in, snapshot.editions.back().size());
        }
        at = section->end();
    }
}

// Checks a snapshot's bytes whole and finds its editions and kept records
// in them, on up to two of jobs threads: they point into bytes (the
// result's bytes are null).
SnapshotFile DecodeSnapshotFile(std::span<const std::uint8_t> bytes, const std::string& name, int jobs = 1) {
    constexpr std::size_t kHead = kSnapshotMagic.size() + sizeof(std::uint32_t);
    if (bytes.size() < kSnapshotMagic.size() || std::memcmp(bytes.data(), kSnapshotMagic.data(), kSnapshotMagic.size()) != 0)
        throw CompareError(CompareMessage::SnapshotNotASnapshot, {name});
    if (bytes.size() < kHead) throw CompareError(CompareMessage::SnapshotTruncated, {name});
    std::uint32_t version = 0;
    std::memcpy(&version, bytes.data() + kSnapshotMagic.size(), sizeof version);
    if (version == 0) throw CompareError(CompareMessage::SnapshotDamaged, {name, std::to_string(kSnapshotMagic.size())});
    if (version > kSnapshotVersion)
        throw CompareError(CompareMessage::SnapshotNewerVersion,
                           {name, std::to_string(version), std::to_string(kSnapshotVersion)});
    // Format 1 checks with CRC-32, later ones with XXH3-64, every byte
    // before the check section: made on a second thread while the first
    // reads the sections.
    const std::size_t checkAt = FindCheck(bytes, kHead);
    std::uint64_t made = 0;
    SnapshotFile snapshot;
    std::size_t at = 0;
    std::exception_ptr failure;
    RunTasks(jobs, 2, nullptr, [&] {
        return [&](std::size_t task) {
            if (task == 1) {
                if (checkAt != SIZE_MAX) made = version == 1 ? Crc(bytes.first(checkAt)) : Xxh3Check(bytes.first(checkAt));
                return;
            }
            try {
                at = ReadSections(bytes, kHead, name, version, snapshot);
            } catch (...) {
                failure = std::current_exception();
            }
        };
    });
    if (failure) std::rethrow_exception(failure);
    // The sections ended at the check section, the one FindCheck found: both
    // walked the same headers.
    const Section end = *SectionAt(bytes, at);
    const std::size_t size = version == 1 ? sizeof(std::uint32_t) : sizeof(std::uint64_t);
    if (end.length != size || end.end() != bytes.size())
        throw CompareError(CompareMessage::SnapshotDamaged, {name, std::to_string(at)});
    std::uint64_t check = 0;
    std::memcpy(&check, bytes.data() + end.payload, size);
    if (check != made) throw CompareError(CompareMessage::SnapshotDamaged, {name, std::to_string(at)});
    // Each edition once, in order, so that an edition is found by its number.
    std::vector<SnapshotEdition> editions(kDataSetCount);
    std::vector<SnapshotPictures> pictures(kDataSetCount);
    std::vector<bool> seen(kDataSetCount, false);
    for (std::size_t e = 0; e < snapshot.editions.size(); ++e) {
        const auto set = static_cast<std::size_t>(snapshot.editions[e].set);
        if (seen[set]) throw CompareError(CompareMessage::SnapshotDamaged, {name, std::to_string(kHead)});
        seen[set] = true;
        editions[set] = std::move(snapshot.editions[e]);
        pictures[set] = std::move(snapshot.pictures[e]);
    }
    for (int set = 0; set < kDataSetCount; ++set) editions[static_cast<std::size_t>(set)].set = static_cast<DataSet>(set);
    snapshot.editions = std::move(editions);
    snapshot.pictures = std::move(pictures);
    return snapshot;
}

// The room the last snapshot file read was held in, kept for the next one
// read once that is let go: a comparison made anew (the window's, for
// another edition or palette) reads the same file again, and fresh room
// costs more than the reading into it (see LargeRoom). Room larger than
// kLargestKept goes back to the system.
class RoomShelf {
public:
    static RoomShelf& Shared() {
        static RoomShelf* shelf = new RoomShelf();  // never destroyed: rooms come back until the end
        return *shelf;
    }

    // Room for size bytes, the kept room when it is large enough.
    std::shared_ptr<std::uint8_t[]> Take(std::size_t size) {
        std::shared_ptr<std::uint8_t[]> room;
        std::size_t capacity = size;
        {
            std::lock_guard lock(mutex_);
            if (kept_ != nullptr && capacity_ >= size) {
                room = std::move(kept_);
                capacity = capacity_;
            }
        }
        if (room == nullptr) room = LargeRoom(size);
        std::uint8_t* bytes = room.get();
        if (capacity > kLargestKept) return room;
        return {bytes, [this, room = std::move(room), capacity](std::uint8_t*) mutable { Keep(std::move(room), capacity); }};
    }

private:
    static constexpr std::size_t kLargestKept = std::size_t{64} << 20;

    void Keep(std::shared_ptr<std::uint8_t[]> room, std::size_t capacity) {
        std::lock_guard lock(mutex_);
        if (kept_ == nullptr || capacity_ < capacity) {
            kept_ = std::move(room);
            capacity_ = capacity;
        }
    }

    std::mutex mutex_;
    std::shared_ptr<std::uint8_t[]> kept_;
    std::size_t capacity_ = 0;
};

// The whole file, read in pieces on up to jobs threads; got is how much of
// it was read. The threads that read the pieces also take fresh room's
// pages, which cost more here than the reading.
std::shared_ptr<std::uint8_t[]> ReadWholeFile(const std::filesystem::path& file, std::size_t& got, int jobs) {
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    ArchiveFile in;
    if (!in.Open(file)) throw CompareError(CompareMessage::SnapshotOpenFailed, {Utf8FromPath(file)});
    const std::uint64_t length = in.Length();
    if (length > SIZE_MAX) throw CompareError(CompareMessage::SnapshotOpenFailed, {Utf8FromPath(file)});
    const auto size = static_cast<std::size_t>(length);
    auto bytes = RoomShelf::Shared().Take(size);
    const std::size_t pieces = (size + kPiece - 1) / kPiece;
    std::vector<std::size_t> read(pieces, 0);
    std::atomic<bool> failed{false};
    RunTasks(jobs, pieces, &failed, [&] {
        return [&](std::size_t piece) {
            const std::size_t at = piece * kPiece;
            try {
                read[piece] = in.ReadAt(at, bytes.get() + at, std::min(kPiece, size - at));
            } catch (const ArchiveError&) {
                failed = true;
            }
        };
    });
    if (failed) throw CompareError(CompareMessage::SnapshotOpenFailed, {Utf8FromPath(file)});
    // A file that shrank while it was read is read as far as it went.
    got = 0;
    for (std::size_t piece = 0; piece < pieces; ++piece) {
        got += read[piece];
        if (read[piece] < std::min(kPiece, size - piece * kPiece)) break;
    }
    return bytes;
}

}  // namespace

// Writes the editions in the order given. DecodeSnapshotFile refuses a set that appears twice, so
// each may occur only once.
std::vector<std::uint8_t> EncodeSnapshot(const Snapshot& snapshot) {
    Writer out;
    out.PutBytes(kSnapshotMagic.data(), kSnapshotMagic.size());
    out.Put(kSnapshotVersion);
    std::size_t section = out.Begin('P');
    out.PutBytes(snapshot.palette.data(), snapshot.palette.size());
    out.End(section);
    for (std::size_t e = 0; e < snapshot.editions.size(); ++e) {
        const EditionFingerprints& edition = snapshot.editions[e];
        section = out.Begin('E');
        PutEdition(out, edition);
        out.End(section);
        // pictures may be shorter than editions or empty. The 'L' has to follow its own 'E'
        // directly, because the reader ties it to the last edition read.
        if (e < snapshot.pictures.size() && snapshot.pictures[e].kept) {
            section = out.Begin('L');
            PutPictures(out, edition.set, snapshot.pictures[e]);
            out.End(section);
        }
    }
    // Taken before the tag is added, so it covers just the bytes the reader will check.
    const std::uint64_t check = Xxh3Check(out.bytes);
    out.Put(static_cast<std::uint8_t>('Z'));
    out.Put(std::uint64_t{sizeof check});
    out.Put(check);
    // A member is not moved out by a plain return, so without std::move all the bytes would be
    // copied.
    return std::move(out.bytes);
}

// Unlike DecodeSnapshotFile, gives a result that owns all it needs, so bytes may go away
// afterwards.
Snapshot DecodeSnapshot(std::span<const std::uint8_t> bytes, const std::string& name) {
    SnapshotFile file = DecodeSnapshotFile(bytes, name);
    Snapshot snapshot;
    snapshot.palette = std::move(file.palette);
    for (const SnapshotEdition& edition : file.editions) snapshot.editions.push_back(edition.Fingerprints());
    // The kept records lie in bytes, which go: they are copied.
    for (SnapshotPictures& kept : file.pictures) {
        if (!kept.kept) continue;
        std::vector<std::uint8_t> records;
        std::vector<std::size_t> ends;
        // The records are joined in their old order, so the numbers in recordOf still fit.
        for (const auto record : kept.records) {
            records.insert(records.end(), record.begin(), record.end());
            ends.push_back(records.size());
        }
        // Replaces the spans into bytes with spans into the new store, once all of them have been
        // copied.
        HoldRecords(kept, std::move(records), ends);
    }
    snapshot.pictures = std::move(file.pictures);
    return snapshot;
}

// A picture that is unreadable, or whose record cannot be read from the table, keeps kNoRecord and
// does not stop the others.
SnapshotPictures KeepPictures(const ArchiveTable& table, const Palette& global, const EditionFingerprints& edition) {
    SnapshotPictures kept;
    kept.kept = true;
    kept.global = global;
    kept.recordOf.assign(edition.pictures.size(), kNoRecord);
    // From a record digest to the record's place among those kept.
    std::map<Digest, std::uint32_t> slots;
    PictureInfo info{};
    std::vector<std::uint8_t> record, records;
    std::vector<std::size_t> ends;
    for (std::size_t n = 0; n < edition.pictures.size(); ++n) {
        const PictureFingerprint& print = edition.pictures[n];
        if (!print.Readable()) continue;
        // ends.size() is the place the next record will take. Digests A, B, A give the places 0,
        // 1, 0, and only two records are read.
        const auto [slot, added] = slots.try_emplace(print.record, static_cast<std::uint32_t>(ends.size()));
        if (added) {
            try {
                ReadPictureRecord(table, edition.set, static_cast<std::int32_t>(n), info, record);
            } catch (const ArchiveError&) {
                // The slot goes again, since no record was stored for it. A later picture with the
                // same digest then makes its own attempt, and the next stored record takes this
                // number.
                slots.erase(slot);
                continue;
            }
            records.insert(records.end(), record.begin(), record.end());
            ends.push_back(records.size());
        }
        kept.recordOf[n] = slot->second;
    }
    HoldRecords(kept, std::move(records), ends);
    return kept;
}

bool ReadKeptPicture(const SnapshotPictures& kept, const SnapshotEdition& edition, std::int32_t index,
                     PictureImage& image, Palette& palette) {
    if (!kept.kept || index < 0 || static_cast<std::size_t>(index) >= kept.recordOf.size() ||
        static_cast<std::size_t>(index) >= edition.size() || kept.recordOf[static_cast<std::size_t>(index)] == kNoRecord)
        return false;
    image.info = edition.Info(static_cast<std::size_t>(index));
    image.unread = 0;
    try {
        DecodePictureRecord(kept.records[kept.recordOf[static_cast<std::size_t>(index)]], image, true);
    } catch (const ArchiveError&) {
        return false;
    }
    palette = ChoosePalette(image.ownPalette, kept.global);
    return true;
}

void MakeSnapshotFolder(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path();
    if (folder.empty()) return;  // the current folder
    // The error names the snapshot file and not the folder, with the system's reason.
    if (const std::error_code error = MakeFolders(folder))
        throw CompareError(CompareMessage::SnapshotWriteFailed, {Utf8FromPath(file), error.message()});
}

void WriteSnapshot(const std::filesystem::path& file, const Snapshot& snapshot) {
    // Encoded before the file system is touched, so a failure here leaves no folder or temporary
    // file behind.
    const std::vector<std::uint8_t> bytes = EncodeSnapshot(snapshot);
    MakeSnapshotFolder(file);
    std::filesystem::path temporary = file;
    // Added to the full name, so "a.snap" goes through "a.snap.part" in the same folder, and the
    // rename stays within one directory.
    temporary += u8".part";
    try {
        OutputFile out(Utf8FromPath(temporary));
        out.Write(bytes.data(), bytes.size());
        // Closed inside the try, so that an ExportError on closing is handled like one on writing,
        // and before the rename.
        out.Close();
    } catch (const ExportError& error) {
        // A separate code, so that a failed removal does not hide the error that is reported.
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw CompareError(CompareMessage::SnapshotWriteFailed, {Utf8FromPath(file), error.reason()});
    }
    std::error_code error;
    std::filesystem::rename(temporary, file, error);
    if (error) {
        // Saved first, because remove() below overwrites error.
        const std::string reason = error.message();
        std::filesystem::remove(temporary, error);
        throw CompareError(CompareMessage::SnapshotWriteFailed, {Utf8FromPath(file), reason});
    }
}

Snapshot ReadSnapshot(const std::filesystem::path& file) {
    std::size_t got = 0;
    const auto bytes = ReadWholeFile(file, got, 1);
    return DecodeSnapshot({bytes.get(), got}, Utf8FromPath(file));
}

SnapshotFile ReadSnapshotFile(const std::filesystem::path& file, int jobs) {
    std::size_t got = 0;
    auto bytes = ReadWholeFile(file, got, jobs);
    SnapshotFile snapshot = DecodeSnapshotFile({bytes.get(), got}, Utf8FromPath(file), jobs);
    snapshot.bytes = std::move(bytes);
    for (SnapshotPictures& kept : snapshot.pictures)
        if (kept.kept) kept.store = snapshot.bytes;
    return snapshot;
}

// Looks at the magic alone, so a true result does not mean that the file will decode. Folders,
// missing files and files shorter than the magic give false without throwing.
bool LooksLikeSnapshot(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return false;
    std::ifstream in(file, std::ios::binary);
    std::array<char, kSnapshotMagic.size()> magic{};
    in.read(magic.data(), magic.size());
    return in.gcount() == static_cast<std::streamsize>(magic.size()) && magic == kSnapshotMagic;
}

}  // namespace kavelo
