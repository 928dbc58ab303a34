#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace kavelo {

// A colour of an image file, with its opacity (255 where the file has none).
struct FileColour {
    std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;
    bool operator==(const FileColour&) const = default;
};
// Laid out as the RGBA rows of the PNG library, which are read straight
// into a vector of them.
static_assert(sizeof(FileColour) == 4);

// A PNG or BMP file as read: either colour indices with the file's own
// palette, or one colour per pixel. Rows run from the top, as image
// editors show them.
struct ImageFile {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool indexed = false;
    // The file can say a pixel is transparent: an alpha channel, a tRNS
    // chunk, or a BMP alpha mask.
    bool hasAlpha = false;
    std::vector<FileColour> palette;  // indexed files: at most 256 entries
    std::vector<std::uint8_t> indices;  // indexed files: width × height
    std::vector<FileColour> colours;    // other files: width × height
};

// No picture of the archives comes near this many pixels; larger files are
// refused before their pixels are allocated, as the reader refuses such
// records.
inline constexpr std::uint64_t kMaxImportPixels = 64u << 20;

// The bytes of a PNG or BMP file, told apart by their signature. Failures
// are PackErrors naming `name`: damaged or unsupported files, animated
// PNGs, 0 × 0 and oversized pictures.
ImageFile DecodeImageFile(std::span<const std::uint8_t> bytes, const std::string& name);
// Reads and decodes a file.
ImageFile ReadImageFile(const std::filesystem::path& file);

}  // namespace kavelo
