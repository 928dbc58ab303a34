#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "archive_table.h"
#include "fingerprint.h"
#include "palette.h"
#include "picture_reader.h"

namespace kavelo {

// A snapshot: the fingerprints of an installation's four editions in one
// file, so that an installation can be compared with after it has been
// updated. Binary, little-endian:
//
//   magic "KVSNAP\r\n", u32 format version (2; 1 is read too)
//   sections: u8 tag, u64 payload length, payload
//     'P' the global palette's file name: the bytes of the name
//     'E' one edition (see snapshot.cpp)
//     'L' the pictures of one edition themselves, when they were kept
//         (see snapshot.cpp); after that edition's 'E'
//     a later Kavelo may add tags, which this one passes over
//   'Z' end: u64 length 8, u64 XXH3-64 of every byte before the tag
//       (format 1: u64 length 4, u32 CRC-32)
//
// The reader refuses a file without the magic, of a newer format version,
// cut short, or whose check or contents do not hold together, before it
// allocates anything its length could not back.
inline constexpr std::uint32_t kSnapshotVersion = 2;
inline constexpr std::array<char, 8> kSnapshotMagic = {'K', 'V', 'S', 'N', 'A', 'P', '\r', '\n'};

// An edition's pictures as the installation held them, kept on request so
// that the older side of a comparison can be shown: each distinct data
// record once and the global palette's colours.
inline constexpr std::uint32_t kNoRecord = 0xFFFFFFFF;
struct SnapshotPictures {
    bool kept = false;
    Palette global;                                     // the global palette's colours
    std::vector<std::span<const std::uint8_t>> records;  // the distinct data records
    std::shared_ptr<const void> store;                  // keeps the bytes the records lie in
    std::vector<std::uint32_t> recordOf;                // per picture: its record, kNoRecord when unreadable
};

// One edition of a snapshot where the file's bytes hold it: every picture
// found and checked when the file was read, its fingerprint made only when
// asked for. A comparison with a folder looks at most pictures' index
// records and record digests alone, where they lie. Points into the bytes
// it was read from.
class SnapshotEdition {
public:
    DataSet set = DataSet::Base;
    bool present = false;             // its picture archives were open
    RecordHash recordHash = RecordHash::Xxh3;
    Digest globalPalette{};
    std::vector<AnimationFingerprint> animations;

    std::size_t size() const { return at_.size(); }
    // The picture's index record as read.
    PictureInfo Info(std::size_t n) const {
        PictureInfo info;
        std::memcpy(&info, bytes_ + at_[n], kIndexRecordSize);
        return info;
    }
    bool Readable(std::size_t n) const { return (Flags(n) & kErrorFlag) == 0; }
    bool OwnPalette(std::size_t n) const { return (Flags(n) & kOwnPaletteFlag) != 0; }
    Digest Record(std::size_t n) const { return DigestAt(at_[n] + kRecordAt); }
    // The picture's look, what "the same look" compares; false when it
    // cannot be read.
    bool Look(std::size_t n, Digest& pixels, Digest& palette) const {
        if (!Readable(n)) return false;
        pixels = DigestAt(at_[n] + kPixelsAt);
        palette = OwnPalette(n) ? DigestAt(at_[n] + kPixelsAt + sizeof(Digest)) : globalPalette;
        return true;
    }
    // The fingerprint of the picture, whole.
    PictureFingerprint Picture(std::size_t n) const;
    // Every picture's and animation's fingerprint.
    EditionFingerprints Fingerprints() const;

private:
    friend class SnapshotScanner;
    static constexpr std::uint8_t kOwnPaletteFlag = 2;
    static constexpr std::uint8_t kErrorFlag = 4;
    // Where a picture's fields lie from its start: the index record, flags,
    // version, paletteLength, the record digest, then the pixels and (own
    // palette) palette digests, or the error text.
    static constexpr std::size_t kFlagsAt = kIndexRecordSize;
    static constexpr std::size_t kVersionAt = kFlagsAt + 1;
    static constexpr std::size_t kPaletteLengthAt = kVersionAt + 1;
    static constexpr std::size_t kRecordAt = kPaletteLengthAt + sizeof(std::uint32_t);
    static constexpr std::size_t kPixelsAt = kRecordAt + sizeof(Digest);
    static constexpr std::size_t kErrorAt = kPixelsAt;
    std::uint8_t Flags(std::size_t n) const { return bytes_[at_[n] + kFlagsAt]; }
    Digest DigestAt(std::size_t at) const {
        Digest digest;
        std::memcpy(digest.data(), bytes_ + at, digest.size());
        return digest;
    }
    const std::uint8_t* bytes_ = nullptr;  // the edition's section
    std::vector<std::size_t> at_;          // where each picture starts in it
};

struct Snapshot {
    std::string palette;                       // the global palette's file name, empty for none
    std::vector<EditionFingerprints> editions;  // the four editions in order
    // Per edition, in the order of editions; empty when no pictures were
    // kept. The reader always gives one per edition.
    std::vector<SnapshotPictures> pictures;
};

// A snapshot file as a comparison reads it: its bytes checked whole (as
// ReadSnapshot checks them) and held, the editions read where they lie.
struct SnapshotFile {
    std::string palette;
    std::vector<SnapshotEdition> editions;   // one per edition, in order
    std::vector<SnapshotPictures> pictures;  // one per edition, in order
    std::shared_ptr<const std::uint8_t[]> bytes;  // what the editions and kept records point into
};

// Reads the data records of an edition's readable pictures for a snapshot
// that keeps its pictures, each distinct record (known by its digest) once.
SnapshotPictures KeepPictures(const ArchiveTable& table, const Palette& global, const EditionFingerprints& edition);
// The kept picture, decoded, and the palette that colours it; false when
// the snapshot keeps no such picture or it cannot be decoded.
bool ReadKeptPicture(const SnapshotPictures& kept, const SnapshotEdition& edition, std::int32_t index,
                     PictureImage& image, Palette& palette);

// The bytes of a snapshot.
std::vector<std::uint8_t> EncodeSnapshot(const Snapshot& snapshot);
// Reads a snapshot's bytes; name is what the errors call the file. Throws
// CompareError.
Snapshot DecodeSnapshot(std::span<const std::uint8_t> bytes, const std::string& name);

// Makes the folder a snapshot file goes into, with its parents; a
// CompareError (SnapshotWriteFailed) when it cannot be made.
void MakeSnapshotFolder(const std::filesystem::path& file);
// Writes the file through a temporary one beside it, renamed into place
// when complete, so that a failed write never leaves half a snapshot. The
// folder is made first.
void WriteSnapshot(const std::filesystem::path& file, const Snapshot& snapshot);
Snapshot ReadSnapshot(const std::filesystem::path& file);
// Reads the file in pieces on up to jobs threads, and checks it beside the
// reading of its sections: 8 MB (100 000 pictures) in 0.42 ms on 15
// threads, 0.57 ms on one, into room a snapshot read before was held in.
SnapshotFile ReadSnapshotFile(const std::filesystem::path& file, int jobs = 1);
// True when the file starts with the snapshot magic.
bool LooksLikeSnapshot(const std::filesystem::path& file);

}  // namespace kavelo
