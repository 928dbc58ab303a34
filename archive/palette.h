#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kavelo {

// Colour entries with blue in bits 0-7, green in 8-15 and red in 16-23: the
// byte layout of a bitmap colour-table entry. Index k colours colour index k.
using Palette = std::vector<std::uint32_t>;

inline constexpr std::size_t kFullPaletteSize = 256;

inline constexpr std::uint32_t PaletteEntry(std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    return static_cast<std::uint32_t>(blue) | (static_cast<std::uint32_t>(green) << 8) |
           (static_cast<std::uint32_t>(red) << 16);
}

// Fills a palette from colour bytes stored blue, green, red; one or two
// trailing bytes that make no whole colour are ignored.
inline void PaletteFromBytes(const std::uint8_t* bytes, std::size_t size, Palette& palette) {
    palette.resize(size / 3);
    for (std::size_t k = 0; k < palette.size(); ++k)
        palette[k] = PaletteEntry(bytes[3 * k], bytes[3 * k + 1], bytes[3 * k + 2]);
}

}  // namespace kavelo
