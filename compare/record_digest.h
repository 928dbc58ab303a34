#pragma once

#include <cstdint>
#include <span>

#include "sha256.h"

namespace kavelo {

// How the digests of data records were made. A record is hashed only to
// tell whether its bytes changed, which a hash at memory speed tells as
// well as a cryptographic one: XXH3-128 (its output fixed since xxHash
// 0.8.0). Snapshots of the first format hold the first 16 bytes of SHA-256
// instead. What a picture looks like is SHA-256 in either.
enum class RecordHash : std::uint8_t { Sha256 = 1, Xxh3 = 2 };

// The XXH3-128 digest of bytes, its canonical (big-endian) form.
Digest Xxh3Digest(std::span<const std::uint8_t> bytes);
// The XXH3-64 hash of bytes: the check of a whole snapshot file.
std::uint64_t Xxh3Check(std::span<const std::uint8_t> bytes);

// The digest of a data record made the given way; sha is the caller's
// hasher, left ready for the next message.
inline Digest RecordDigest(RecordHash kind, std::span<const std::uint8_t> record, Sha256& sha) {
    if (kind == RecordHash::Xxh3) return Xxh3Digest(record);
    sha.Add(record.data(), record.size());
    return sha.Finish();
}

}  // namespace kavelo
