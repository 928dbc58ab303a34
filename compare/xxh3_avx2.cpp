// Compiled with -mavx2. Nothing here may be code the rest of the program
// could share (an inline function of a C++ header, say): the linker would
// keep one copy of it, maybe this one, for processors without AVX2 too.
// xxhash.h with XXH_INLINE_ALL makes every function of its own static.
#include "xxh3_avx2.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

#if XXH_VECTOR != XXH_AVX2
#error "xxh3_avx2.cpp must be compiled with -mavx2"
#endif

namespace kavelo {

void Xxh3Avx2Hash128(const void* bytes, std::size_t size, std::uint64_t& low, std::uint64_t& high) {
    const XXH128_hash_t hash = XXH3_128bits(bytes, size);
    low = hash.low64;
    high = hash.high64;
}

std::uint64_t Xxh3Avx2Hash64(const void* bytes, std::size_t size) { return XXH3_64bits(bytes, size); }

}  // namespace kavelo
