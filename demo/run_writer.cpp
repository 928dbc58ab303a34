/*
 * Emits run-length commands into a byte vector: Literal, Fill and Skip all go through Head, which
 * packs the kind and count. EncodeRuns does not use RunWriter but passes whole pixel data to
 * EncodeRunStream.
 */
#include "run_writer.h"

#include "run_encoder.h"

#include <algorithm>
#include <stdexcept>

namespace kavelo::demo {

namespace {
constexpr std::uint8_t kLiteral = 0x00;
constexpr std::uint8_t kFill = 0x80;
constexpr std::uint8_t kSkip = 0xC0;
// Four count bits in the first byte, plus 0, 1 or 2 further bytes.
constexpr std::size_t kMaxCount[] = {0xF, 0xFFF, 0xFFFFF};

int NarrowestForm(std::size_t count) {
    for (int form = 0; form < 3; ++form)
        if (count <= kMaxCount[form]) return form;
    throw std::invalid_argument("run count too large");
}
}  // namespace

void RunWriter::Head(std::uint8_t kind, std::size_t count, int countBytes, const std::uint8_t* value) {
    if (countBytes < 0) countBytes = NarrowestForm(count);
    // The width is tested first so that the table is not read past its end.
    if (countBytes > 2 || count > kMaxCount[countBytes]) throw std::invalid_argument("count does not fit");
    const auto form = static_cast<std::uint8_t>(countBytes << 4);
    // Fill of value 7, count 300 (0x12C) takes form 1: 0x80 | 0x10 | 0x01 gives 0x91, then 0x07,
    // then 0x2C.
    bytes_.push_back(static_cast<std::uint8_t>(kind | form | (count >> (8 * countBytes))));
    if (value != nullptr) bytes_.push_back(*value);
    for (int i = countBytes - 1; i >= 0; --i) bytes_.push_back(static_cast<std::uint8_t>(count >> (8 * i)));
}

void RunWriter::Literal(const std::vector<std::uint8_t>& bytes, int countBytes) {
    // Head throws before adding anything, so a literal that is too long leaves the stream
    // unchanged.
    Head(kLiteral, bytes.size(), countBytes, nullptr);
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void RunWriter::Fill(std::uint8_t value, std::size_t count, int countBytes) { Head(kFill, count, countBytes, &value); }

void RunWriter::Skip(std::size_t count, int countBytes) { Head(kSkip, count, countBytes, nullptr); }

std::vector<std::uint8_t> EncodeRuns(const std::vector<std::uint8_t>& pixels) {
    std::vector<std::uint8_t> out;
    EncodeRunStream(pixels, out);
    return out;
}

}  // namespace kavelo::demo
