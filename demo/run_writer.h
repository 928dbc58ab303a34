#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kavelo::demo {

// Writes run-length commands of picture data. Every command form can be
// emitted, including count 0 and heads wider than the count needs, so that
// tests can build exactly the stream they mean.
class RunWriter {
public:
    // countBytes: how many bytes follow the first byte for the count (0 to
    // 2); -1 picks the narrowest form that holds the count.
    void Literal(const std::vector<std::uint8_t>& bytes, int countBytes = -1);
    void Fill(std::uint8_t value, std::size_t count, int countBytes = -1);
    void Skip(std::size_t count, int countBytes = -1);
    // Any byte, for invalid commands and truncated streams.
    void Byte(std::uint8_t value) { bytes_.push_back(value); }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    void Head(std::uint8_t kind, std::size_t count, int countBytes, const std::uint8_t* value);

    std::vector<std::uint8_t> bytes_;
};

// Codes pixels as the importer does (EncodeRunStream): zeros become skips,
// runs of three or more become fills, the rest literals.
std::vector<std::uint8_t> EncodeRuns(const std::vector<std::uint8_t>& pixels);

}  // namespace kavelo::demo
