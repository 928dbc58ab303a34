/*
 * Reduces picture and animation records to digests, so that editions can be compared without
 * holding their pixels. FingerprintEdition cuts the picture index into tasks, and each worker runs
 * its records through its own PictureFingerprinter into the slot of their physical number. A
 * record is decoded only when its look cannot be taken from one met before or from a reference
 * edition. Animations come after the pictures, because their digests are built from the pixel
 * digests. A record that cannot be read carries its error text instead of ending the run.
 */
#include "fingerprint.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "animation.h"
#include "archive_error.h"
#include "archive_messages.h"
#include "archive_reader.h"
#include "picture_decoder.h"
#include "picture_reader.h"

namespace kavelo {

namespace {

// Names of records for comparisons of two folders, unique in the process.
std::atomic<std::uint64_t> nextRecordId{1};

// Where a record's digest is kept among those decoded before.
std::uint64_t DigestKey(const Digest& record) {
    // The first eight bytes of the digest serve as key. Two digests may share them, which is why
    // RecallDigest still compares the whole digest.
    std::uint64_t key;
    std::memcpy(&key, record.data(), sizeof key);
    return key;
}

// Pictures a worker takes at a time: large enough that taking them costs
// nothing, small enough that two workers stay busy to the end.
constexpr std::size_t kPicturesPerTask = 512;

// A record too short for its header returns early and leaves headerRead as it was, so the other
// header fields count only when headerRead is set.
void TakeHeader(const std::vector<std::uint8_t>& record, PictureFingerprint& print) {
    // As the listing reads it: the version byte says how long the header is.
    if (record.size() <= kVersionOffset) return;
    const std::uint8_t version = record[kVersionOffset];
    const std::size_t headerSize = version >= 2 ? kLongHeaderSize : kShortHeaderSize;
    if (record.size() < headerSize) return;
    print.version = version;
    if (version >= 2) std::memcpy(&print.paletteLength, record.data() + kPaletteLengthOffset, sizeof print.paletteLength);
    print.headerRead = true;
}

// The reference's picture of this number when it can stand in for the
// decoded one: same raw bytes, same size, and the same palette colouring it.
const PictureFingerprint* StandIn(const EditionFingerprints* reference, std::size_t number,
                                   const PictureFingerprint& print, const Digest& global) {
    // A negative number cast to size_t becomes huge and fails this bound too.
    if (reference == nullptr || number >= reference->pictures.size()) return nullptr;
    const PictureFingerprint& other = reference->pictures[number];
    if (!other.Readable() || other.record != print.record || other.info.width != print.info.width ||
        other.info.height != print.info.height || other.info.dataLength != print.info.dataLength)
        return nullptr;
    // Equal bytes settle a palette held in the record, but a picture without one is coloured by
    // its edition's global palette, which lies outside the record.
    if (!other.ownPalette && reference->globalPalette != global) return nullptr;
    return &other;
}

// Copies the value out because a field may lie at an unaligned offset. The caller has to make sure
// that offset plus the size of T stays inside the buffer.
template <typename T>
T Field(const std::uint8_t* bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

// Walks the sequences of one animation record (a physical index record,
// RecordBase included) as the loader does.
WalkedAnimation WalkAnimation(ArchiveReader& data, const ArchiveFile& index, DataSet set, std::int32_t record) {
    WalkedAnimation walked;
    std::uint8_t info[kAnimationInfoSize] = {};
    if (index.ReadAt(static_cast<std::uint64_t>(record) * kAnimationInfoSize, info, sizeof info) != sizeof info) {
        walked.error = MessageText(ArchiveMessage::ReadAnimationIndexFailed, {std::to_string(record)});
        return walked;
    }
    walked.number = Field<std::int32_t>(info, 0);
    const auto dataOffset = Field<std::uint32_t>(info, 4);
    const auto sequenceCount = Field<std::int16_t>(info, 8);
    // A record without sequences is valid and empty; its data offset is not looked at.
    if (sequenceCount <= 0) return walked;
    const std::size_t headerSize = SequenceHeaderSize(set);
    // The frame check below subtracts the smaller of length and position, so a position past the
    // end leaves 0 bytes and does not wrap: length 100 and position 120 give 100 - 100 = 0.
    const std::uint64_t length = data.Length();
    auto incomplete = [&] {
        // Sequences read before the damage stay in walked and are returned beside the error.
        walked.error = MessageText(ArchiveMessage::AnimationIncomplete, {std::to_string(record)});
        return walked;
    };
    if (!data.Seek(dataOffset)) return incomplete();
    std::uint8_t header[20] = {};
    std::uint8_t frame[kAnimationFrameSize];
    for (std::int16_t s = 0; s < sequenceCount; ++s) {
        if (data.Read(header, headerSize) != headerSize) return incomplete();
        WalkedSequence sequence;
        sequence.direction = Field<std::int16_t>(header, 0);
        sequence.action = Field<std::int16_t>(header, 2);
        sequence.cycle = Field<std::int32_t>(header, 4);
        const auto frameCount = Field<std::int32_t>(header, 8);
        // The flag word starts at byte 14, so a header that ends there or sooner has none and
        // counts as not mirrored.
        sequence.mirrored = headerSize > 14 ? (Field<std::uint16_t>(header, 14) & kMirroredFlag) : 0;
        // A count the rest of the file cannot hold is damage, found before
        // any frame is read.
        if (frameCount < 0 || static_cast<std::uint64_t>(frameCount) * kAnimationFrameSize > length - std::min(length, data.Position()))
            return incomplete();
        // The count is bounded by the bytes left in the file by now, so a damaged one cannot
        // reserve an absurd amount of memory.
        sequence.pictures.reserve(static_cast<std::size_t>(frameCount));
        for (std::int32_t f = 0; f < frameCount; ++f) {
            if (data.Read(frame, sizeof frame) != sizeof frame) return incomplete();
            // The picture number is all that is kept of a frame; a change in any other bytes of it
            // does not reach the digest.
            sequence.pictures.push_back(Field<std::int32_t>(frame, 0));
        }
        walked.sequences.push_back(std::move(sequence));
    }
    return walked;
}

}  // namespace

// Makes one digest per sequence with the caller's hash, which is used again for the next sequence
// after each Finish. The error and the sequences walked before it are both carried over.
AnimationFingerprint FingerprintAnimation(WalkedAnimation walked, const FrameLook& look, Sha256& hash) {
    AnimationFingerprint print;
    print.number = walked.number;
    print.error = std::move(walked.error);
    static const Digest kMissing{};
    for (const WalkedSequence& sequence : walked.sequences) {
        hash.AddValue(sequence.direction);
        hash.AddValue(sequence.action);
        hash.AddValue(sequence.cycle);
        // The count goes in ahead of the frames, so the digest covers how many there are as well
        // as what they show.
        hash.AddValue(static_cast<std::int32_t>(sequence.pictures.size()));
        hash.AddValue(sequence.mirrored);
        for (const std::int32_t picture : sequence.pictures) {
            // A frame shows a look, not a number: a picture that moved
            // leaves the animation the same. A frame naming no readable
            // picture keeps its number.
            const PictureFingerprint* shown = look(picture);
            const bool known = shown != nullptr && shown->Readable();
            // The flag keeps a pixel digest apart from a bare number followed by zeros. Only the
            // pixels of a readable picture are hashed, so a change of palette alone leaves the
            // animation the same.
            hash.AddValue(known);
            if (known)
                hash.Add(shown->pixels.data(), sizeof(Digest));
            else
                hash.AddValue(picture), hash.Add(kMissing.data(), kMissing.size());
        }
        print.sequences.push_back({sequence.direction, sequence.action, hash.Finish()});
    }
    return print;
}

// A quick key for finding candidates, not proof of equality: equal records give equal keys, but
// different ones may collide, so Recall compares the bytes. Starting from the size sets records of
// different lengths apart.
std::uint64_t RecordKey(std::span<const std::uint8_t> record) {
    std::uint64_t key = record.size();
    auto mix = [&key](std::uint64_t value) {
        key = (key ^ value) * 0x9E3779B97F4A7C15ull;
        key ^= key >> 29;
    };
    const std::size_t size = record.size();
    // The first sample ends at byte 24, so shorter records are mixed byte by byte. A record of 40
    // bytes is sampled at 16 to 23, 20 to 27 and 32 to 39; samples may overlap.
    if (size < 24) {
        for (const std::uint8_t byte : record) mix(byte);
        return key;
    }
    // The header's end, the middle and the last bytes: where records of one
    // length differ.
    std::uint64_t values[3];
    std::memcpy(&values[0], record.data() + 16, 8);
    std::memcpy(&values[1], record.data() + size / 2, 8);
    std::memcpy(&values[2], record.data() + size - 8, 8);
    for (const std::uint64_t value : values) mix(value);
    return key;
}

bool PicturesOpen(const ArchiveTable& table, DataSet set) {
    return table.IsOpen(set, ArchiveKind::PictureIndex) && table.IsOpen(set, ArchiveKind::PictureData);
}

bool ReadWholeRecord(const ArchiveFile& data, const PictureInfo& info, std::vector<std::uint8_t>& record) {
    // Checked before the resize, so that a damaged length cannot ask for a huge buffer.
    if (info.dataLength > kMaxDataLength) return false;
    record.resize(info.dataLength);
    // After a short read the buffer still has its full size, so its contents count only when this
    // returns true.
    return data.ReadNear(info.dataOffset, record.data(), record.size()) == record.size();
}

std::vector<WalkedAnimation> WalkAnimations(const ArchiveTable& table, DataSet set) {
    std::vector<WalkedAnimation> animations;
    if (!table.IsOpen(set, ArchiveKind::AnimationIndex) || !table.IsOpen(set, ArchiveKind::AnimationData))
        return animations;
    const ArchiveFile& index = table.entry(set, ArchiveKind::AnimationIndex);
    ArchiveReader data(table.entry(set, ArchiveKind::AnimationData));
    const std::int32_t count = AnimationCount(table, set);
    // The result counts from 0 while the index file counts from RecordBase, hence the shift. One
    // reader serves all records because each walk seeks to its own offset before reading
    // sequences.
    for (std::int32_t a = 0; a < count; ++a) animations.push_back(WalkAnimation(data, index, set, a + RecordBase(set)));
    return animations;
}

// Takes over the record hash of the reference, since StandIn compares record digests and these
// match only when both were made by the same function.
PictureFingerprinter::PictureFingerprinter(const ArchiveTable& table, DataSet set, const Digest& globalDigest,
                                           const EditionFingerprints* reference, bool remember)
    : data_(table.entry(set, ArchiveKind::PictureData)),
      globalDigest_(globalDigest),
      reference_(reference),
      recordHash_(reference != nullptr ? reference->recordHash : RecordHash::Xxh3),
      remember_(remember) {}

PictureFingerprinter::PictureFingerprinter(const ArchiveTable& table, DataSet set, const Digest& globalDigest,
                                           RecordHash recordHash)
    : PictureFingerprinter(table, set, globalDigest) {
    // A delegating constructor can have no other initializers, so the hash chosen by the first
    // constructor is replaced here.
    recordHash_ = recordHash;
}


const PictureFingerprinter::Remembered* PictureFingerprinter::Recall(std::size_t key, const PictureInfo& info) const {
    const auto [first, last] = looks_.equal_range(key);
    for (auto at = first; at != last; ++at) {
        const Remembered& look = at->second;
        // The size comes from the index, not from the record, and is part of the pixel digest: the
        // same bytes under another width or height are another look.
        if (look.width == info.width && look.height == info.height && look.record == record_) return &look;
    }
    return nullptr;
}

void PictureFingerprinter::TakeLook(bool ownPalette, const Digest& pixels, const Digest& palette,
                                    PictureFingerprint& print) const {
    print.pixels = pixels;
    print.ownPalette = ownPalette;
    // A picture without its own palette gets this edition's global digest, whatever palette digest
    // was handed in.
    print.palette = ownPalette ? palette : globalDigest_;
}

const PictureFingerprinter::Digested* PictureFingerprinter::RecallDigest(const Digest& record,
                                                                         const PictureInfo& info) const {
    const auto [first, last] = digested_.equal_range(DigestKey(record));
    for (auto at = first; at != last; ++at) {
        const Digested& look = at->second;
        if (look.width == info.width && look.height == info.height && look.record == record) return &look;
    }
    return nullptr;
}

void PictureFingerprinter::Fingerprint(std::int32_t number, const PictureInfo& info, PictureFingerprint& print) {
    // Set before anything can fail, so that an unreadable picture still carries its index fields.
    print.info = info;
    try {
        // As ReadPictureRecord reads it, without asking the index file
        // for its length once per picture.
        if (info.dataLength > kMaxDataLength)
            throw ArchiveError(ArchiveMessage::DataTooLong, {std::to_string(info.dataLength)});
        // The buffer is reused between pictures; filling it with zeros keeps bytes of the previous
        // record out if the read delivers fewer than asked.
        record_.assign(info.dataLength, 0);
        data_.ReadNear(info.dataOffset, record_.data(), record_.size());
    } catch (const ArchiveError& error) {
        print.error = error.what();
        return;
    }
    FingerprintRead(number, print);
}

void PictureFingerprinter::Fingerprint(std::int32_t number, const PictureInfo& info, std::span<const std::uint8_t> record,
                                       PictureFingerprint& print) {
    print.info = info;
    // Copied because the lookups and the decoder work on record_; the caller's bytes are not
    // needed after the call.
    record_.assign(record.begin(), record.end());
    FingerprintRead(number, print);
}

// Works on record_ and print.info, which both callers set first. With remember_ the record is
// known by its bytes and an id; without it, by a digest that is tried against the reference and
// then against the looks decoded earlier. Only when these fail is the picture decoded.
void PictureFingerprinter::FingerprintRead(std::int32_t number, PictureFingerprint& print) {
    // A game has a few thousand records each shown by many pictures at most;
    // past this much, new records are no longer kept.
    constexpr std::size_t kRememberedBytes = 16u << 20;
    const PictureInfo& info = print.info;
    try {
        // Comes before the lookups, so that the header fields are filled on the early returns too.
        TakeHeader(record_, print);
        std::size_t key = 0;
        if (remember_) {
            key = RecordKey(record_);
            if (const Remembered* look = Recall(key, info)) {
                print.recordId = look->id;
                TakeLook(look->ownPalette, look->pixels, look->palette, print);
                return;
            }
        } else {
            // Has to precede both lookups, which search by this digest.
            print.record = RecordDigest(recordHash_, record_, hash_);
            if (const PictureFingerprint* other = StandIn(reference_, static_cast<std::size_t>(number), print, globalDigest_)) {
                TakeLook(other->ownPalette, other->pixels, other->palette, print);
                return;
            }
            if (const Digested* look = RecallDigest(print.record, info)) {
                TakeLook(look->ownPalette, look->pixels, look->palette, print);
                return;
            }
        }
        const std::int32_t paletteLength = DecodePicture(print.info, record_, pixels_);
        // Tested before the subtraction below, where this marker would be taken for a palette
        // length.
        if (paletteLength == kNotDecodable) throw ArchiveError(ArchiveMessage::DecodeFailed);
        // The decoder leaves the colour indices first and the palette bytes at the end: 868 bytes
        // with a palette length of 768 leave a grid of 100.
        const std::size_t grid = pixels_.size() - static_cast<std::size_t>(paletteLength);
        // Width and height are hashed as well, so that 16 equal bytes shown as 2 by 8 and as 4 by
        // 4 give different digests.
        hash_.AddValue(print.info.width);
        hash_.AddValue(print.info.height);
        hash_.Add(pixels_.data(), grid);
        print.pixels = hash_.Finish();
        PaletteFromBytes(pixels_.data() + grid, static_cast<std::size_t>(paletteLength), own_);
        // An empty result means that the record brings no palette, and the global one colours the
        // picture.
        print.ownPalette = !own_.empty();
        print.palette = print.ownPalette ? PaletteDigest(own_) : globalDigest_;
        if (remember_) {
            // Relaxed order is enough because the number only has to be unique. Equal ids mean
            // equal bytes and size, but different ids prove nothing: another worker, or a record
            // past the byte limit, gets a new id for the same bytes.
            print.recordId = nextRecordId.fetch_add(1, std::memory_order_relaxed);
            if (remembered_ + record_.size() <= kRememberedBytes) {
                remembered_ += record_.size();
                looks_.emplace(key, Remembered{record_, info.width, info.height, print.ownPalette, print.pixels,
                                               print.palette, print.recordId});
            }
        } else if (digested_.size() < kDigestedLooks) {
            // Bounded by the number of looks rather than by bytes, since only digests are kept
            // here. Once full, further pictures are still decoded, just not recalled.
            digested_.emplace(DigestKey(print.record), Digested{print.record, info.width, info.height, print.ownPalette,
                                                                print.pixels, print.palette});
        }
    } catch (const ArchiveError& error) {
        // With remember_ no digest has been made so far; a damaged record needs one so that the
        // same damage can be recognised on both sides.
        if (remember_) print.record = RecordDigest(recordHash_, record_, hash_);
        print.error = error.what();
        // Cleared so that no half-made look stands beside the error.
        print.pixels = {};
        print.palette = {};
    }
}

// The number of entries is hashed ahead of the colours, so an empty palette has a digest of its
// own as well.
Digest PaletteDigest(const Palette& palette) {
    Sha256 hash;
    hash.AddValue(static_cast<std::uint32_t>(palette.size()));
    hash.Add(palette.data(), palette.size() * sizeof(std::uint32_t));
    return hash.Finish();
}

EditionFingerprints FingerprintEdition(const ArchiveTable& table, DataSet set, const Palette& global,
                                       const FingerprintOptions& options) {
    EditionFingerprints edition;
    edition.set = set;
    if (options.reference != nullptr) edition.recordHash = options.reference->recordHash;
    edition.globalPalette = PaletteDigest(global);
    // An edition whose archives are not open comes back with present false, yet with its hash kind
    // and global palette digest set.
    if (!PicturesOpen(table, set)) return edition;
    edition.present = true;
    const std::int32_t count = PictureCount(table, set);
    // Sized before the workers start: each writes only the elements of its own stretch, so no lock
    // is needed as long as the vector does not move.
    edition.pictures.resize(static_cast<std::size_t>(count));

    // Workers take stretches of consecutive pictures, so that each reads
    // its stretch of the data file through its own window.
    const std::size_t tasks = (static_cast<std::size_t>(count) + kPicturesPerTask - 1) / kPicturesPerTask;
    const ArchiveFile& index = table.entry(set, ArchiveKind::PictureIndex);
    std::atomic<std::size_t> shortBy{0};  // records an index that shrank meanwhile no longer has
    RunTasks(options.jobs, tasks, options.stop, [&] {
        // Each call of the outer lambda makes a worker that owns its fingerprinter and index
        // buffer, so their scratch data is not shared between workers.
        return [&, worker = PictureFingerprinter(table, set, edition.globalPalette, options.reference),
                records = std::vector<std::uint8_t>(kPicturesPerTask * kIndexRecordSize)](std::size_t task) mutable {
            const std::size_t first = task * kPicturesPerTask;
            const std::size_t last = std::min(first + kPicturesPerTask, static_cast<std::size_t>(count));
            // The division drops a record that was only partly read.
            const std::size_t got =
                index.ReadAt(first * kIndexRecordSize, records.data(), (last - first) * kIndexRecordSize) / kIndexRecordSize;
            // If an index of 1000 records shrinks to 900, the second task gets 388 and adds 1000 -
            // 512 - 388 = 100, and the edition ends at 900. The counter is atomic because several
            // tasks may add to it.
            if (first + got < last) shortBy += last - first - got;
            for (std::size_t n = first; n < first + got; ++n) {
                PictureInfo info;
                std::memcpy(&info, records.data() + (n - first) * kIndexRecordSize, sizeof info);
                worker.Fingerprint(static_cast<std::int32_t>(n), info, edition.pictures[n]);
            }
        };
    });
    // An index cut short while it was read ends the edition at its last whole record.
    if (shortBy > 0) edition.pictures.resize(edition.pictures.size() - std::min(edition.pictures.size(), shortBy.load()));

    // A stopped run returns with present set, some pictures possibly untouched and no animations;
    // nothing in the edition marks it as incomplete.
    if (options.stop != nullptr && options.stop->load()) return edition;

    Sha256 hash;
    for (WalkedAnimation& walked : WalkAnimations(table, set))
        edition.animations.push_back(FingerprintAnimation(
            std::move(walked),
            [&pictures = edition.pictures](std::int32_t picture) {
                // A frame number outside the edition, negative ones included, gives null, and
                // FingerprintAnimation then hashes the number itself.
                return picture >= 0 && static_cast<std::size_t>(picture) < pictures.size()
                           ? &pictures[static_cast<std::size_t>(picture)]
                           : nullptr;
            },
            hash));
    return edition;
}

}  // namespace kavelo
