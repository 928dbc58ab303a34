#include "lzw.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "pixel_view.h"

namespace kavelo {

namespace {
// No code: 0, never a code that was added (those start at 258).
constexpr std::uint16_t kNoCode = 0;
constexpr std::size_t kDictionarySize = std::size_t{kCodeLimit} * 256;
constexpr int kIndexShift = 12;  // byte × 4096 + prefix
static_assert(std::size_t{1} << kIndexShift == kCodeLimit);
// A word store writes 8 bytes and keeps 4: the stream's storage has this
// much room past its last byte.
constexpr std::size_t kStoreSlack = 8;
// A stream storage larger than this (pictures beyond about 800 × 800) is
// released after use rather than kept for the thread's next picture.
constexpr std::size_t kKeptStreamBytes = std::size_t{1} << 20;

// The bits an encoding can put: at most one code per pixel, a Clear per
// 3 837 codes, the first Clear, the last string and the End code, none wider
// than 12 bits.
std::size_t MaxBits(std::size_t pixels) {
    const std::size_t codes = pixels + pixels / (kLastCode + 1 - kFirstFreeCode) + 4;
    return codes * kMaxCodeWidth;
}
}  // namespace

GifBitBuffer::GifBitBuffer(std::vector<std::uint8_t>& packed, std::size_t maxBits) : packed_(packed) {
    const std::size_t size = maxBits / 8 + 1 + kStoreSlack;
    // Grown, never shrunk: the bytes it holds are overwritten, not read.
    if (packed_.size() < size) packed_.resize(size);
}

void GifBitBuffer::StoreWord() {
    const auto word = static_cast<std::uint32_t>(bits_);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(packed_.data() + bytes_, &word, sizeof word);
    } else {
        for (std::size_t i = 0; i < sizeof word; ++i) packed_[bytes_ + i] = static_cast<std::uint8_t>(word >> (8 * i));
    }
    bytes_ += sizeof word;
}

void GifBitBuffer::FlushBlock(std::vector<std::uint8_t>& out) {
    // The bits still pending: whole bytes, then a partly filled last one.
    for (; bitCount_ > 0; bitCount_ -= std::min(bitCount_, 8)) {
        packed_[bytes_++] = static_cast<std::uint8_t>(bits_);
        bits_ >>= 8;
    }
    bitCount_ = 0;
    const std::size_t blocks = (bytes_ + kSubBlockSize - 1) / kSubBlockSize;
    std::size_t at = out.size();
    out.reserve(at + bytes_ + blocks + 1);
    out.resize(at + bytes_ + blocks);
    for (std::size_t from = 0; from < bytes_; from += kSubBlockSize) {
        const std::size_t n = std::min(kSubBlockSize, bytes_ - from);
        out[at++] = static_cast<std::uint8_t>(n);
        std::memcpy(out.data() + at, packed_.data() + from, n);
        at += n;
    }
    bytes_ = 0;
}

void LzwEncoder::ForgetAddedCodes() {
    for (std::uint32_t code = kFirstFreeCode; code < nextCode_; ++code) dictionary_[addedAt_[code]] = kNoCode;
    nextCode_ = kFirstFreeCode;
}

void LzwEncoder::Encode(std::int32_t width, std::int32_t height, std::span<const std::uint8_t> pixels,
                        std::vector<std::uint8_t>& out) {
    out.clear();
    const bool empty = width <= 0 || height <= 0;
    std::size_t pixelCount = 0;
    if (!empty) {
        CheckPixelView({width, height, pixels});
        pixelCount = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    }
    GifBitBuffer bits(packed_, MaxBits(pixelCount));
    // The output is sized once, when the length of the stream is known.
    out.push_back(kLzwMinimumCodeSize);
    bits.PutCode(kInitialCodeWidth, kClearCode);
    if (empty) {
        bits.PutCode(kInitialCodeWidth, kEndCode);
        bits.FlushBlock(out);
        out.push_back(kBlockTerminator);
        return;
    }

    // The table is wiped here rather than on the way out, so that an
    // encoding cut short by an exception leaves nothing stale behind.
    if (dictionary_.empty()) {
        dictionary_.assign(kDictionarySize, kNoCode);
    } else {
        ForgetAddedCodes();
    }
    std::uint16_t* const dictionary = dictionary_.data();
    std::uint32_t nextCode = kFirstFreeCode;
    int codeWidth = kInitialCodeWidth;
    // The code count at which the width grows: 2^width + 1.
    std::uint32_t widenAt = (1u << codeWidth) + 1u;
    const std::size_t rowLength = static_cast<std::size_t>(width);

    // GIF images run top to bottom; the rows are stored bottom row first.
    // A string runs on across the end of a row.
    std::size_t row = static_cast<std::size_t>(height) - 1;
    std::uint32_t current = pixels[row * rowLength];
    std::size_t x = 1;
    for (;;) {
        const std::uint8_t* pixel = pixels.data() + row * rowLength;
        for (; x < rowLength; ++x) {
            const std::uint32_t p = pixel[x];
            // The row of the byte is found without waiting for the last
            // lookup; only the load of the entry does.
            const std::uint16_t* const entries = dictionary + (std::size_t{p} << kIndexShift);
            const std::uint32_t candidate = entries[current];
            if (candidate != kNoCode) {
                current = candidate;
                continue;
            }
            const std::uint32_t index = (p << kIndexShift) | current;
            dictionary[index] = static_cast<std::uint16_t>(nextCode);
            addedAt_[nextCode] = index;
            bits.PutCode(codeWidth, current);
            ++nextCode;
            // Codes widen after code 512 (1 024, 2 048) has been added, not
            // before: a decoder builds its table one code behind us and
            // widens when it has added 511.
            if (nextCode == widenAt) {
                ++codeWidth;
                widenAt = (1u << codeWidth) + 1u;
            }
            if (nextCode == kLastCode + 1) {
                bits.PutCode(codeWidth, kClearCode);
                nextCode_ = nextCode;
                ForgetAddedCodes();
                nextCode = kFirstFreeCode;
                codeWidth = kInitialCodeWidth;
                widenAt = (1u << codeWidth) + 1u;
            }
            current = p;
        }
        if (row == 0) break;
        --row;
        x = 0;
    }
    nextCode_ = nextCode;
    // The End code follows at the width in force, even when the last code
    // added reached 2^width - 1; the bit a decoder that widens by its own
    // count reads beyond it is then 0.
    bits.PutCode(codeWidth, current);
    bits.PutCode(codeWidth, kEndCode);
    bits.FlushBlock(out);
    out.push_back(kBlockTerminator);
    if (packed_.size() > kKeptStreamBytes) std::vector<std::uint8_t>().swap(packed_);
}

void EncodeLzw(std::int32_t width, std::int32_t height, std::span<const std::uint8_t> pixels,
               std::vector<std::uint8_t>& out) {
    thread_local LzwEncoder encoder;
    encoder.Encode(width, height, pixels, out);
}

}  // namespace kavelo
