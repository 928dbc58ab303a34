#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "fingerprint.h"

namespace kavelo {

// A snapshot: the fingerprints of an installation's four editions in one
// file, so that an installation can be compared with after it has been
// updated. Binary, little-endian:
//
//   magic "KVSNAP\r\n", u32 format version (2; 1 is read too)
//   sections: u8 tag, u64 payload length, payload
//     'P' the global palette's file name: the bytes of the name
//     'E' one edition (see snapshot.cpp); a later Kavelo may add tags,
//         which this one passes over
//   'Z' end: u64 length 8, u64 XXH3-64 of every byte before the tag
//       (format 1: u64 length 4, u32 CRC-32)
//
// The reader refuses a file without the magic, of a newer format version,
// cut short, or whose check or contents do not hold together, before it
// allocates anything its length could not back.
inline constexpr std::uint32_t kSnapshotVersion = 2;
inline constexpr std::array<char, 8> kSnapshotMagic = {'K', 'V', 'S', 'N', 'A', 'P', '\r', '\n'};

struct Snapshot {
    std::string palette;                       // the global palette's file name, empty for none
    std::vector<EditionFingerprints> editions;  // the four editions in order
};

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
// True when the file starts with the snapshot magic.
bool LooksLikeSnapshot(const std::filesystem::path& file);

}  // namespace kavelo
