#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "palette.h"

namespace kavelo {

// Placement and timing of one frame. Positions, sizes and the delay are
// written as their low 16 bits, the index and flags as their low 8 bits.
struct GifFrame {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t delay = 0;             // hundredths of a second
    std::int32_t transparentIndex = 0;
    std::int32_t flags = 0;             // packed byte of the graphic control extension
};

// Graphic control flags of every frame we write: disposal 2 (restore to
// background), no user input, transparent colour set, so index 0 is
// transparent.
inline constexpr std::int32_t kGifFrameFlags = 0x09;

// Size of the head every file starts with: header, screen descriptor,
// colour table, looping application extension and comment.
inline constexpr std::size_t kGifHeadSize = 835;

// Writes a one-frame file (fileName includes ".gif") from image data made by
// EncodeLzw. The logical screen is left + width by top + height.
void WriteGifPicture(const std::string& fileName, std::span<const std::uint8_t> image, const GifFrame& frame,
                     const Palette& palette, std::uint8_t background);

// Writes an animated file with one frame per entry of the shorter of the two
// lists, in order, on a screen as large as the largest frame extent.
void WriteGifAnimation(const std::string& fileName, const std::vector<std::vector<std::uint8_t>>& images,
                       const std::vector<GifFrame>& frames, const Palette& palette, std::uint8_t background);

// Both writers fail with the open or write failure naming the file with its
// extension, followed by the system's reason; the file is closed either way.

}  // namespace kavelo
