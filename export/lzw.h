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

// Packs codes least significant bit first into data sub-blocks of at most
// 255 bytes, each preceded by its length, appended to an output buffer.
class GifBitBuffer {
public:
    explicit GifBitBuffer(std::vector<std::uint8_t>& out) : out_(out) {}

    // Appends the low `width` bits of code. A full sub-block goes out at once.
    void PutCode(int width, std::uint32_t code);
    // Emits the pending bytes, a partly filled last byte included, as one
    // sub-block; nothing when nothing is pending.
    void FlushBlock();

private:
    std::vector<std::uint8_t>& out_;
    std::int32_t byteCount_ = 0;  // complete bytes in the block (0 to 254)
    std::int32_t bitCount_ = 0;   // bits used in the byte at byteCount_ (0 to 7)
    std::array<std::uint8_t, kSubBlockSize> block_{};
};

// The LZW compressor. Its dictionary is direct-indexed: the entry at
// prefix × 256 + byte holds the code of the prefix's string followed by the
// byte, or -1, so a lookup is one array access. The table is 2 MiB; an
// encoder keeps it between pictures and wipes only the entries the last one
// added (at most 3 837 per Clear). Measured on a 32 × 48 sprite: 4 µs to
// encode with a kept table, 30 µs with a table made and filled afresh.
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

    std::vector<std::int16_t> dictionary_;         // 4096 × 256 entries, allocated on first use
    std::array<std::uint32_t, kCodeLimit> addedAt_{};  // dictionary index of each code added
    std::uint32_t nextCode_ = kFirstFreeCode;      // codes below it have entries to wipe
};

// Encodes with an encoder of the calling thread, so that the dictionary is
// allocated once per thread rather than once per picture.
void EncodeLzw(std::int32_t width, std::int32_t height, std::span<const std::uint8_t> pixels,
               std::vector<std::uint8_t>& out);

}  // namespace kavelo
