/*
 * Wraps one-shot XXH3 hashing of a byte span, with no state kept between calls.
 */
#include "record_digest.h"

#include <cstring>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace kavelo {

// The memcpy below fills the whole Digest, so both sizes must match.
static_assert(sizeof(XXH128_canonical_t) == sizeof(Digest));

Digest Xxh3Digest(std::span<const std::uint8_t> bytes) {
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH3_128bits(bytes.data(), bytes.size()));
    Digest digest;
    std::memcpy(digest.data(), canonical.digest, digest.size());
    return digest;
}

std::uint64_t Xxh3Check(std::span<const std::uint8_t> bytes) { return XXH3_64bits(bytes.data(), bytes.size()); }

}  // namespace kavelo
