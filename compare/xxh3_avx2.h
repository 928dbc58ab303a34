#pragma once

#include <cstddef>
#include <cstdint>

namespace kavelo {

// XXH3 compiled for processors with AVX2 (xxh3_avx2.cpp, built with
// -mavx2 on x86-64 only): xxhash.h chooses its widest loop from the
// instructions the compiler may use, and that loop hashes a picture record
// half again as fast as the SSE2 one every x86-64 build may use. Same
// results as the portable build; call it only where the processor has AVX2.
void Xxh3Avx2Hash128(const void* bytes, std::size_t size, std::uint64_t& low, std::uint64_t& high);
std::uint64_t Xxh3Avx2Hash64(const void* bytes, std::size_t size);

}  // namespace kavelo
