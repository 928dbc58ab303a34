#include "run_writer.h"

#include <algorithm>
#include <stdexcept>

namespace kavelo::demo {

namespace {
constexpr std::uint8_t kLiteral = 0x00;
constexpr std::uint8_t kFill = 0x80;
constexpr std::uint8_t kSkip = 0xC0;
constexpr std::size_t kMaxCount[] = {0xF, 0xFFF, 0xFFFFF};

int NarrowestForm(std::size_t count) {
    for (int form = 0; form < 3; ++form)
        if (count <= kMaxCount[form]) return form;
    throw std::invalid_argument("run count too large");
}
}  // namespace

void RunWriter::Head(std::uint8_t kind, std::size_t count, int countBytes, const std::uint8_t* value) {
    if (countBytes < 0) countBytes = NarrowestForm(count);
    if (countBytes > 2 || count > kMaxCount[countBytes]) throw std::invalid_argument("count does not fit");
    const auto form = static_cast<std::uint8_t>(countBytes << 4);
    bytes_.push_back(static_cast<std::uint8_t>(kind | form | (count >> (8 * countBytes))));
    if (value != nullptr) bytes_.push_back(*value);
    for (int i = countBytes - 1; i >= 0; --i) bytes_.push_back(static_cast<std::uint8_t>(count >> (8 * i)));
}

void RunWriter::Literal(const std::vector<std::uint8_t>& bytes, int countBytes) {
    Head(kLiteral, bytes.size(), countBytes, nullptr);
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void RunWriter::Fill(std::uint8_t value, std::size_t count, int countBytes) { Head(kFill, count, countBytes, &value); }

void RunWriter::Skip(std::size_t count, int countBytes) { Head(kSkip, count, countBytes, nullptr); }

std::vector<std::uint8_t> EncodeRuns(const std::vector<std::uint8_t>& pixels) {
    RunWriter writer;
    std::vector<std::uint8_t> literal;
    auto flushLiteral = [&] {
        for (std::size_t at = 0; at < literal.size(); at += kMaxCount[2]) {
            const auto end = std::min(literal.size(), at + kMaxCount[2]);
            writer.Literal({literal.begin() + static_cast<std::ptrdiff_t>(at), literal.begin() + static_cast<std::ptrdiff_t>(end)});
        }
        literal.clear();
    };
    std::size_t i = 0;
    while (i < pixels.size()) {
        std::size_t run = 1;
        while (i + run < pixels.size() && pixels[i + run] == pixels[i] && run < kMaxCount[2]) ++run;
        if (run >= 3 || (pixels[i] == 0 && run >= 2)) {
            flushLiteral();
            if (pixels[i] == 0) writer.Skip(run);
            else writer.Fill(pixels[i], run);
            i += run;
        } else {
            literal.push_back(pixels[i]);
            ++i;
        }
    }
    flushLiteral();
    return writer.bytes();
}

}  // namespace kavelo::demo
