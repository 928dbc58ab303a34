#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kavelo {

// The fixed choices of our GIF image data (GIF89a, "Table Based Image Data").
inline constexpr std::uint8_t kLzwMinimumCodeSize = 8;
inline constexpr std::uint32_t kClearCode = 256;
inline constexpr std::uint32_t kEndCode = 257;
inline constexpr std::uint32_t kFirstFreeCode = 258;
inline constexpr int kInitialCodeWidth = 9;
inline constexpr int kMaxCodeWidth = 12;
inline constexpr std::uint32_t kCodeLimit = 1u << kMaxCodeWidth;  // 4096
// The last code added before the table starts again with a Clear code.
inline constexpr std::uint32_t kLastCode = 4094;
inline constexpr std::size_t kSubBlockSize = 255;
inline constexpr std::uint8_t kBlockTerminator = 0x00;

// Packs codes least significant bit first (GIF89a) into one byte stream,
// then cuts it into data sub-blocks: 255 bytes each, preceded by their
// length, and a shorter last one. That is the same bytes as sending every
// sub-block the moment its 255th byte is complete, without a test per byte.
// Measured with the dictionary below against packing a byte at a time with
// that test: 2.1 times faster on a 640 × 480 picture, 1.4 times on noise.
class GifBitBuffer {
public:
    // packed: the stream's storage, kept by the owner between pictures;
    // maxBits bounds the bits that will be put.
    GifBitBuffer(std::vector<std::uint8_t>& packed, std::size_t maxBits);

    // Appends the low `width` bits of code (width at most 12).
    void PutCode(int width, std::uint32_t code) {
        bits_ |= static_cast<std::uint64_t>(code & ((1u << width) - 1u)) << bitCount_;
        bitCount_ += width;
        // Whole 32-bit words go out at once, the rest waits in bits_.
        if (bitCount_ >= 32) {
            StoreWord();
            bits_ >>= 32;
            bitCount_ -= 32;
        }
    }

    // Appends the stream to out as sub-blocks, a partly filled last byte
    // included (its unused high bits 0), with room reserved for one more
    // byte (the terminator); nothing when nothing was put.
    void FlushBlock(std::vector<std::uint8_t>& out);

private:
    void StoreWord();

    std::vector<std::uint8_t>& packed_;
    std::size_t bytes_ = 0;   // complete bytes stored in packed_
    std::uint64_t bits_ = 0;  // bits not yet stored, lowest first
    int bitCount_ = 0;        // 0 to 31 between calls
};

// The LZW compressor. Its dictionary is direct-indexed: the entry at
// byte × 4096 + prefix holds the code of the prefix's string followed by the
// byte, or 0 (no code), so a lookup is one array access. The byte is the
// major index because a picture repeats bytes far more than it repeats
// prefixes: the codes that extend strings by the same byte, made close
// together in time, then share cache lines. Measured against prefix × 256 +
// byte: 1.45 times faster on a 640 × 480 picture, 0.7 times on noise (where
// nothing repeats; still more than twice giflib's speed). The table is
// 2 MiB; an encoder keeps it between pictures and wipes only the entries the
// last one added (at most 3 837 per Clear). Measured on a 32 × 48 sprite:
// 4 µs to encode with a kept table, 30 µs with a table made and filled
// afresh.
class LzwEncoder {
public:
    // Replaces out with the image data of a width × height picture whose
    // rows (width bytes each) are stored bottom row first: the minimum code
    // size, the sub-blocks and the terminator. The image is written top row
    // first. A picture without pixels gives a Clear and an End code.
    void Encode(std::int32_t width, std::int32_t height, std::span<const std::uint8_t> pixels,
                std::vector<std::uint8_t>& out);

private:
    void ForgetAddedCodes();

    std::vector<std::uint16_t> dictionary_;            // 256 × 4096 entries, allocated on first use
    std::array<std::uint32_t, kCodeLimit> addedAt_{};  // dictionary index of each code added
    std::uint32_t nextCode_ = kFirstFreeCode;          // codes below it have entries to wipe
    std::vector<std::uint8_t> packed_;                 // the code stream before it is cut into sub-blocks
};

// Encodes with an encoder of the calling thread, so that the dictionary is
// allocated once per thread rather than once per picture.
void EncodeLzw(std::int32_t width, std::int32_t height, std::span<const std::uint8_t> pixels,
               std::vector<std::uint8_t>& out);

}  // namespace kavelo
