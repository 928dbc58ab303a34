/*
 * Hashes a span of bytes in one call with XXH3, through separate AVX2 code where that is built in
 * and usable, and through xxHash's inlined code otherwise.
 */
#include "record_digest.h"

#include <cstring>

#define XXH_INLINE_ALL
#include <xxhash.h>

#ifdef KAVELO_XXH3_AVX2
#include "xxh3_avx2.h"
#endif

namespace kavelo {

// Xxh3Digest copies digest.size() bytes out of the canonical form: a larger Digest would read past
// it, a smaller one would cut the hash short.
static_assert(sizeof(XXH128_canonical_t) == sizeof(Digest));

#ifdef KAVELO_XXH3_AVX2
namespace {
bool Avx2Usable() {
    // libgcc's answer takes the system's leave to use the wide registers
    // into account, not the processor's alone.
    static const bool usable = __builtin_cpu_supports("avx2");
    return usable;
}
}  // namespace
#endif

Digest Xxh3Digest(std::span<const std::uint8_t> bytes) {
    XXH128_hash_t hash;
#ifdef KAVELO_XXH3_AVX2
    // Both branches must give the same hash, since a digest kept in a snapshot may be compared on
    // a machine that takes the other.
    if (Avx2Usable())
        Xxh3Avx2Hash128(bytes.data(), bytes.size(), hash.low64, hash.high64);
    else
#endif
        hash = XXH3_128bits(bytes.data(), bytes.size());
    // The high half comes first: high64 0 and low64 1 give fifteen zero bytes, then 01, whatever
    // the machine's byte order.
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, hash);
    Digest digest;
    std::memcpy(digest.data(), canonical.digest, digest.size());
    return digest;
}

// The result stays a plain number, which EncodeSnapshot stores in the machine's own byte order.
std::uint64_t Xxh3Check(std::span<const std::uint8_t> bytes) {
#ifdef KAVELO_XXH3_AVX2
    if (Avx2Usable()) return Xxh3Avx2Hash64(bytes.data(), bytes.size());
#endif
    return XXH3_64bits(bytes.data(), bytes.size());
}

}  // namespace kavelo
