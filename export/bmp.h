#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "palette.h"
#include "picture_reader.h"
#include "pixel_view.h"

namespace kavelo {

// The one bitmap layout of pictures on screen and on disk: an 8-bit,
// uncompressed, bottom-up device-independent bitmap with 256 colours.
inline constexpr std::size_t kBmpFileHeaderSize = 14;
inline constexpr std::size_t kBmpInfoHeaderSize = 40;
inline constexpr std::size_t kBmpColourCount = 256;
inline constexpr std::size_t kBmpColourTableSize = 4 * kBmpColourCount;
inline constexpr std::size_t kBmpPixelDataOffset = kBmpFileHeaderSize + kBmpInfoHeaderSize + kBmpColourTableSize;  // 1078

// Fields of the file header, by offset from its start ("BM" at 0).
inline constexpr std::size_t kBmpFileSizeAt = 2;
inline constexpr std::size_t kBmpPixelDataOffsetAt = 10;
// Fields of the information header, by offset from its start (its own
// size at 0), and the values this layout gives them.
inline constexpr std::size_t kBmpWidthAt = 4;
inline constexpr std::size_t kBmpHeightAt = 8;  // positive: bottom row first
inline constexpr std::size_t kBmpPlanesAt = 12;
inline constexpr std::size_t kBmpBitsPerPixelAt = 14;
inline constexpr std::size_t kBmpCompressionAt = 16;
inline constexpr std::size_t kBmpImageSizeAt = 20;
inline constexpr std::uint16_t kBmpPlanes = 1;
inline constexpr std::uint16_t kBmpBitsPerPixel = 8;
inline constexpr std::uint32_t kBmpUncompressed = 0;  // BI_RGB

// Rows are padded with zero bytes to a multiple of 4 (width 5 gives 8).
inline constexpr std::size_t BmpRowSize(std::int32_t width) {
    return (static_cast<std::size_t>(width) + 3) / 4 * 4;
}

// A packed bitmap in memory: information header, colour table and the
// padded rows, bottom row first, exactly as they follow the file header in
// a BMP file. The window makes its displayable bitmap from the same bytes.
struct DibImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::size_t rowSize = 0;
    std::vector<std::uint8_t> bytes;

    std::span<const std::uint8_t> infoHeader() const { return {bytes.data(), kBmpInfoHeaderSize}; }
    std::span<const std::uint8_t> colourTable() const {
        return {bytes.data() + kBmpInfoHeaderSize, kBmpColourTableSize};
    }
    std::span<const std::uint8_t> rows() const {
        return std::span<const std::uint8_t>(bytes).subspan(kBmpInfoHeaderSize + kBmpColourTableSize);
    }
};

// Builds the bitmap of a picture coloured by a palette (its first 256
// entries; black where it has none). Raises an ExportError for a picture
// without pixels or too large for the format.
DibImage BuildDibImage(const PixelView& picture, const Palette& palette);

// Writes base name + ".bmp". Fails with the open or write failure naming
// the file with its extension, followed by the system's reason; the file is
// closed either way.
void WriteBmp(const std::string& baseName, const PixelView& picture, const Palette& palette);
inline void WriteBmp(const std::string& baseName, const PictureImage& picture, const Palette& palette) {
    WriteBmp(baseName, ViewOf(picture), palette);
}

}  // namespace kavelo
