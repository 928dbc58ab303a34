/*
 * Turns an indexed picture and a palette into an 8-bit bitmap, in memory or on disk. BuildDibImage
 * lays out header, colour table and padded rows in one buffer, and WriteBmp puts the 14-byte file
 * header in front of those same bytes. The bitmap is finished before the file is opened, so a
 * refused picture leaves no file behind.
 */
#include "bmp.h"

#include <array>
#include <cstring>
#include <limits>
#include <string>

#include "export_error.h"
#include "output_file.h"
#include "palette_files.h"

namespace kavelo {

namespace {

constexpr const char* kBmpExtension = ".bmp";

void Put16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

// Low byte first whatever the host's byte order: 1078 (0x436) becomes 36 04 00 00.
void Put32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

DibImage BuildDibImage(const PixelView& picture, const Palette& palette) {
    CheckPixelView(picture);
    DibImage dib;
    dib.width = picture.width;
    dib.height = picture.height;
    dib.rowSize = BmpRowSize(picture.width);
    const std::uint64_t imageSize = static_cast<std::uint64_t>(dib.rowSize) * static_cast<std::uint64_t>(picture.height);
    // The file header holds the file size in 32 bits.
    if (imageSize > std::numeric_limits<std::uint32_t>::max() - kBmpPixelDataOffset)
        throw ExportError(ExportMessage::BadPictureSize, {std::to_string(picture.width), std::to_string(picture.height)});

    // The zero fill also supplies the row padding and the header fields not set below.
    dib.bytes.assign(kBmpInfoHeaderSize + kBmpColourTableSize + imageSize, 0);
    std::uint8_t* header = dib.bytes.data();
    Put32(header, kBmpInfoHeaderSize);
    Put32(header + kBmpWidthAt, static_cast<std::uint32_t>(picture.width));
    // A positive height: the rows are stored bottom row first, as the
    // archives decode them.
    Put32(header + kBmpHeightAt, static_cast<std::uint32_t>(picture.height));
    Put16(header + kBmpPlanesAt, kBmpPlanes);
    Put16(header + kBmpBitsPerPixelAt, kBmpBitsPerPixel);
    Put32(header + kBmpCompressionAt, kBmpUncompressed);
    Put32(header + kBmpImageSizeAt, static_cast<std::uint32_t>(imageSize));
    // Resolutions, colours used (0: all 256) and important colours stay 0.

    std::uint8_t* table = header + kBmpInfoHeaderSize;
    const auto colours = FullColourTable(palette);
    static_assert(colours.size() == kBmpColourCount);
    // The mask keeps the reserved fourth byte 0 whatever the entry's top byte holds.
    for (std::size_t i = 0; i < kBmpColourCount; ++i) {
        // A palette entry is already blue, green, red, 0: the RGBQUAD layout.
        Put32(table + 4 * i, colours[i] & 0x00FFFFFFu);
    }

    std::uint8_t* rows = table + kBmpColourTableSize;
    const std::size_t width = static_cast<std::size_t>(picture.width);
    // Source rows are packed, target rows step by rowSize: at width 5, row 1 is copied from offset
    // 5 to offset 8, and bytes 5 to 7 of row 0 stay zero.
    for (std::size_t r = 0; r < static_cast<std::size_t>(picture.height); ++r)
        std::memcpy(rows + r * dib.rowSize, picture.pixels.data() + r * width, width);
    return dib;
}

void WriteBmp(const std::string& baseName, const PixelView& picture, const Palette& palette) {
    const DibImage dib = BuildDibImage(picture, palette);
    std::array<std::uint8_t, kBmpFileHeaderSize> fileHeader{};
    fileHeader[0] = 'B';
    fileHeader[1] = 'M';
    // A 5 by 2 picture gives 40 + 1024 + 16 = 1080 bytes here and a file size of 1094. The size
    // test in BuildDibImage keeps this sum within 32 bits.
    Put32(fileHeader.data() + kBmpFileSizeAt, static_cast<std::uint32_t>(kBmpFileHeaderSize + dib.bytes.size()));
    Put32(fileHeader.data() + kBmpPixelDataOffsetAt, static_cast<std::uint32_t>(kBmpPixelDataOffset));

    OutputFile file(baseName + kBmpExtension);
    file.Write(fileHeader.data(), fileHeader.size());
    file.Write(dib.bytes.data(), dib.bytes.size());
    file.Close();
}

}  // namespace kavelo
