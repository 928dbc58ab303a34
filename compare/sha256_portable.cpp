/*
 * Keeps a running hash, a buffer for one part-filled 64-byte block and a byte count, and turns
 * them into a 32-byte digest. Add() feeds whole blocks to Compress() and buffers what is left
 * over; FinishFull() pads through the same Add(), writes the hash out big-endian and resets, so
 * the next message starts from the initial hash.
 */
#include "sha256.h"

// SHA-256 as FIPS 180-4 defines it, for builds without libcrypto (the
// Windows cross build): the same digests, without the processor's SHA
// instructions.

#include <algorithm>
#include <cstring>

namespace kavelo {

namespace {

constexpr std::size_t kBlockSize = 64;

constexpr std::uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr std::uint32_t kInitialHash[8] = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
};

// n must lie in 1 to 31, since 0 would shift by the full 32 bits, which is undefined. Rotate(1, 1)
// gives 0x80000000.
constexpr std::uint32_t Rotate(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Each byte is widened before its shift, and the result does not depend on the machine's byte
// order: 61 62 63 80 gives 0x61626380.
std::uint32_t BigEndian32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | std::uint32_t{p[3]};
}

}  // namespace

// Between calls blockUsed stays below kBlockSize, as a full block is compressed at once.
struct Sha256::State {
    std::uint32_t hash[8];
    std::uint8_t block[kBlockSize];
    std::size_t blockUsed = 0;
    std::uint64_t totalBytes = 0;

    State() { Reset(); }

    void Reset() {
        std::copy(std::begin(kInitialHash), std::end(kInitialHash), hash);
        blockUsed = 0;
        totalBytes = 0;
    }

    void Compress(const std::uint8_t* data) {
        std::uint32_t w[64];
        for (int i = 0; i < 16; ++i) w[i] = BigEndian32(data + 4 * i);
        for (int i = 16; i < 64; ++i) {
            const std::uint32_t s0 = Rotate(w[i - 15], 7) ^ Rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 = Rotate(w[i - 2], 17) ^ Rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
            // Unsigned sums wrap modulo 2^32, as the algorithm requires.
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::uint32_t a = hash[0], b = hash[1], c = hash[2], d = hash[3];
        std::uint32_t e = hash[4], f = hash[5], g = hash[6], h = hash[7];
        for (int i = 0; i < 64; ++i) {
            const std::uint32_t s1 = Rotate(e, 6) ^ Rotate(e, 11) ^ Rotate(e, 25);
            const std::uint32_t choice = (e & f) ^ (~e & g);
            const std::uint32_t t1 = h + s1 + choice + kRoundConstants[i] + w[i];
            const std::uint32_t s0 = Rotate(a, 2) ^ Rotate(a, 13) ^ Rotate(a, 22);
            const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
            const std::uint32_t t2 = s0 + majority;
            // The variables shift from the last to the first, so each is read before it is
            // overwritten.
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        // Adding to the old hash chains this block to those before it.
        hash[0] += a;
        hash[1] += b;
        hash[2] += c;
        hash[3] += d;
        hash[4] += e;
        hash[5] += f;
        hash[6] += g;
        hash[7] += h;
    }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {}

// Defined here because unique_ptr needs the complete State to delete it.
Sha256::~Sha256() = default;

void Sha256::Add(const void* bytes, std::size_t size) {
    State& s = *state_;
    const auto* data = static_cast<const std::uint8_t*>(bytes);
    s.totalBytes += size;
    // With 60 bytes buffered, adding 100 fills the block with 4, compresses 64 straight from the
    // input and buffers the last 32.
    if (s.blockUsed > 0) {
        const std::size_t take = std::min(size, kBlockSize - s.blockUsed);
        std::memcpy(s.block + s.blockUsed, data, take);
        s.blockUsed += take;
        data += take;
        size -= take;
        if (s.blockUsed < kBlockSize) return;
        s.Compress(s.block);
        s.blockUsed = 0;
    }
    for (; size >= kBlockSize; data += kBlockSize, size -= kBlockSize) s.Compress(data);
    if (size > 0) {
        std::memcpy(s.block, data, size);
        s.blockUsed = size;
    }
}

std::array<std::uint8_t, 32> Sha256::FinishFull() {
    State& s = *state_;
    // Taken before the padding, because Add() counts padding bytes too.
    const std::uint64_t bitLength = s.totalBytes * 8;
    // The message ends with a one bit, zeros up to 8 bytes short of a block
    // boundary, then its length in bits, big-endian.
    const std::uint8_t one = 0x80;
    // After 3 message bytes, 0x80 and 52 zeros reach offset 56, and the length fills the block.
    // After 60, the padding runs into a second block.
    Add(&one, 1);
    const std::uint8_t zero = 0;
    while (s.blockUsed != kBlockSize - 8) Add(&zero, 1);
    std::uint8_t length[8];
    for (int i = 0; i < 8; ++i) length[i] = static_cast<std::uint8_t>(bitLength >> (56 - 8 * i));
    // These 8 bytes complete the block, so Add() compresses it and s.hash is final.
    Add(length, sizeof length);

    std::array<std::uint8_t, 32> digest{};
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j) digest[static_cast<std::size_t>(4 * i + j)] = static_cast<std::uint8_t>(s.hash[i] >> (24 - 8 * j));
    s.Reset();
    return digest;
}

}  // namespace kavelo
