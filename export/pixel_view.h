#pragma once

#include <cstdint>
#include <span>

#include "picture_reader.h"

namespace kavelo {

// A picture as the writers take it: width × height colour indices in rows
// of exactly width bytes, the bottom row first. A decoded picture or an
// animation canvas; bytes after the first width × height are ignored.
struct PixelView {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::span<const std::uint8_t> pixels;
};

inline PixelView ViewOf(const PictureImage& picture) {
    return {picture.info.width, picture.info.height, picture.pixels};
}

// Raises an ExportError unless the view has at least one row and column and
// its buffer holds all of them.
void CheckPixelView(const PixelView& picture);

}  // namespace kavelo
