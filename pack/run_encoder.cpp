#include "run_encoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

#include "picture_decoder.h"

namespace kavelo {

namespace {

constexpr std::uint8_t kLiteral = 0x00;
constexpr std::uint8_t kFill = 0x80;
constexpr std::uint8_t kSkip = 0xC0;

// The command's first byte and count bytes in the narrowest form that
// holds count; a fill's value goes between them.
inline std::uint8_t* Head(std::uint8_t* at, std::uint8_t kind, std::size_t count, const std::uint8_t* value) {
    const int form = count <= 0xF ? 0 : (count <= 0xFFF ? 1 : 2);
    *at++ = static_cast<std::uint8_t>(kind | (form << 4) | (count >> (8 * form)));
    if (value != nullptr) *at++ = *value;
    for (int i = form - 1; i >= 0; --i) *at++ = static_cast<std::uint8_t>(count >> (8 * i));
    return at;
}

// The end of the run of value from `from`: eight bytes compared at once,
// since map pictures hold runs of hundreds; the files are little-endian
// (picture_info.h), so the first byte that differs is the lowest.
inline std::size_t RunEnd(const std::uint8_t* in, std::size_t from, std::size_t limit, std::uint8_t value) {
    const std::uint64_t pattern = 0x0101010101010101ull * value;
    while (from + 8 <= limit) {
        std::uint64_t word;
        std::memcpy(&word, in + from, sizeof word);
        if (const std::uint64_t differ = word ^ pattern; differ != 0)
            return from + static_cast<std::size_t>(std::countr_zero(differ)) / 8;
        from += 8;
    }
    while (from < limit && in[from] == value) ++from;
    return from;
}

}  // namespace

void EncodeRunStream(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& out) {
    const std::size_t n = bytes.size();
    const std::uint8_t* in = bytes.data();
    // The worst case: literals of 16 bytes (two head bytes) between pairs
    // of zeros (one skip byte) grow 18 bytes to 19.
    const std::size_t base = out.size();
    out.resize(base + n + n / 16 + 3 * (n / kMaxRunCount + 1) + 16);
    std::uint8_t* at = out.data() + base;
    std::size_t literal = 0;  // start of the pending literal bytes
    auto flushLiteral = [&](std::size_t end) {
        while (literal < end) {
            const std::size_t count = std::min(end - literal, kMaxRunCount);
            at = Head(at, kLiteral, count, nullptr);
            std::memcpy(at, in + literal, count);
            at += count;
            literal += count;
        }
    };
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t value = in[i];
        const std::size_t limit = std::min(n, i + kMaxRunCount);
        std::size_t end = RunEnd(in, i + 1, limit, value);
        const std::size_t run = end - i;
        if (run >= 3 || (value == 0 && run >= 2)) {
            flushLiteral(i);
            at = value == 0 ? Head(at, kSkip, run, nullptr) : Head(at, kFill, run, &value);
            i = end;
            literal = end;
        } else {
            // One or two equal bytes stay in the literal; a pair of
            // non-zero bytes may begin a longer run only at its first.
            i += 1;
        }
    }
    flushLiteral(n);
    out.resize(static_cast<std::size_t>(at - out.data()));
}

std::uint8_t RecordVersion(std::span<const std::uint8_t> record) {
    return record.size() > kVersionOffset ? record[kVersionOffset] : 0;
}

std::vector<std::uint8_t> EncodePictureRecord(std::span<const std::uint8_t> model,
                                              std::span<const std::uint8_t> pixels,
                                              std::span<const std::uint8_t> paletteBytes) {
    std::uint8_t version = RecordVersion(model);
    if (version < 2 && !paletteBytes.empty())
        throw std::invalid_argument("versions 0 and 1 carry no own palette");
    const bool runLength = version == 1 || version >= 3;
    const std::size_t headerSize = version >= 2 ? kLongHeaderSize : kShortHeaderSize;
    const std::size_t payload = pixels.size() + paletteBytes.size();

    std::vector<std::uint8_t> record(headerSize, 0);
    std::copy_n(model.begin(), std::min(model.size(), kShortHeaderSize), record.begin());
    if (runLength) {
        record.reserve(headerSize + payload + payload / 15 + 8);
        if (paletteBytes.empty()) {
            EncodeRunStream(pixels, record);
        } else {
            // Pixels and palette are one stream: a run may go on from the
            // last pixels into the first colour bytes.
            std::vector<std::uint8_t> joined(pixels.begin(), pixels.end());
            joined.insert(joined.end(), paletteBytes.begin(), paletteBytes.end());
            EncodeRunStream(joined, record);
        }
        if (record.size() - headerSize > payload) {
            record.resize(headerSize);
            version = version == 1 ? 0 : 2;
        }
    }
    if (version == 0 || version == 2) {
        record.insert(record.end(), pixels.begin(), pixels.end());
        record.insert(record.end(), paletteBytes.begin(), paletteBytes.end());
    }
    record[kVersionOffset] = version;
    if (version >= 2) {
        const auto length = static_cast<std::uint32_t>(paletteBytes.size());
        std::memcpy(record.data() + kPaletteLengthOffset, &length, sizeof length);
    }
    return record;
}

}  // namespace kavelo
