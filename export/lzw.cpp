#include "lzw.h"

#include <algorithm>

#include "pixel_view.h"

namespace kavelo {

namespace {
constexpr std::int16_t kNoCode = -1;
constexpr std::size_t kDictionarySize = std::size_t{kCodeLimit} * 256;
}  // namespace

void GifBitBuffer::PutCode(int width, std::uint32_t code) {
    while (width > 0) {
        // A byte the stream enters for the first time starts empty.
        if (bitCount_ == 0) block_[static_cast<std::size_t>(byteCount_)] = 0;
        const int take = std::min(8 - bitCount_, width);
        const std::uint32_t bits = code & ((1u << take) - 1u);
        block_[static_cast<std::size_t>(byteCount_)] |= static_cast<std::uint8_t>(bits << bitCount_);
        code >>= take;
        width -= take;
        bitCount_ += take;
        if (bitCount_ == 8) {
            bitCount_ = 0;
            if (++byteCount_ == static_cast<std::int32_t>(kSubBlockSize)) FlushBlock();
        }
    }
}

void GifBitBuffer::FlushBlock() {
    const std::int32_t n = byteCount_ + (bitCount_ > 0 ? 1 : 0);
    if (n > 0) {
        out_.push_back(static_cast<std::uint8_t>(n));
        out_.insert(out_.end(), block_.begin(), block_.begin() + n);
    }
    byteCount_ = 0;
    bitCount_ = 0;
}

void LzwEncoder::ForgetAddedCodes() {
    for (std::uint32_t code = kFirstFreeCode; code < nextCode_; ++code) dictionary_[addedAt_[code]] = kNoCode;
    nextCode_ = kFirstFreeCode;
}

void LzwEncoder::Encode(std::int32_t width, std::int32_t height, std::span<const std::uint8_t> pixels,
                        std::vector<std::uint8_t>& out) {
    out.clear();
    const bool empty = width <= 0 || height <= 0;
    if (!empty) {
        CheckPixelView({width, height, pixels});
        out.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    }
    out.push_back(kLzwMinimumCodeSize);
    GifBitBuffer bits(out);
    bits.PutCode(kInitialCodeWidth, kClearCode);
    if (empty) {
        bits.PutCode(kInitialCodeWidth, kEndCode);
        bits.FlushBlock();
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
    int codeWidth = kInitialCodeWidth;
    std::int32_t current = -1;
    const std::size_t rowLength = static_cast<std::size_t>(width);

    // GIF images run top to bottom; the rows are stored bottom row first.
    // A string runs on across the end of a row.
    for (std::size_t row = static_cast<std::size_t>(height); row-- > 0;) {
        const std::uint8_t* pixel = pixels.data() + row * rowLength;
        for (std::size_t x = 0; x < rowLength; ++x) {
            const std::uint32_t p = pixel[x];
            if (current < 0) {
                current = static_cast<std::int32_t>(p);
                continue;
            }
            const std::uint32_t index = static_cast<std::uint32_t>(current) * 256u + p;
            const std::int16_t candidate = dictionary_[index];
            if (candidate != kNoCode) {
                current = candidate;
                continue;
            }
            dictionary_[index] = static_cast<std::int16_t>(nextCode_);
            addedAt_[nextCode_] = index;
            bits.PutCode(codeWidth, static_cast<std::uint32_t>(current));
            ++nextCode_;
            // Codes widen after code 512 (1 024, 2 048) has been added, not
            // before: a decoder builds its table one code behind us and
            // widens when it has added 511.
            if (nextCode_ == (1u << codeWidth) + 1u) ++codeWidth;
            if (nextCode_ == kLastCode + 1) {
                bits.PutCode(codeWidth, kClearCode);
                ForgetAddedCodes();
                codeWidth = kInitialCodeWidth;
            }
            current = static_cast<std::int32_t>(p);
        }
    }
    // The End code follows at the width in force, even when the last code
    // added reached 2^width - 1; the bit a decoder that widens by its own
    // count reads beyond it is then 0.
    bits.PutCode(codeWidth, static_cast<std::uint32_t>(current));
    bits.PutCode(codeWidth, kEndCode);
    bits.FlushBlock();
    out.push_back(kBlockTerminator);
}

void EncodeLzw(std::int32_t width, std::int32_t height, std::span<const std::uint8_t> pixels,
               std::vector<std::uint8_t>& out) {
    thread_local LzwEncoder encoder;
    encoder.Encode(width, height, pixels, out);
}

}  // namespace kavelo
