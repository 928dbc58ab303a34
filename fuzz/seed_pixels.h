#pragma once

#include <cstdint>
#include <vector>

namespace kavelo::fuzz {

// Seed pictures: bands of colour, or noise long enough to fill the LZW
// dictionary and force its reset.
inline std::vector<std::uint8_t> SeedPixels(int width, int height, bool noise) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
    std::uint32_t seed = 2463534242u;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        pixels[i] = noise ? static_cast<std::uint8_t>(seed) : static_cast<std::uint8_t>(16 + (i / 7) % 5 * 16);
    }
    return pixels;
}

}  // namespace kavelo::fuzz
