/*
 * Turns a picture and its palette into a bitmap for the screen by laying them out in memory as an
 * 8-bit bitmap and letting CreateDIBitmap decode it.
 */
#include "picture_bitmap.h"

#include "bmp.h"
#include "export_error.h"
#include "platform/device_context.h"

namespace kavelo::ui {

bool MakePictureBitmap(const PixelView& picture, const Palette& palette, platform::Bitmap& target) {
    target.Delete();
    DibImage dib;
    try {
        dib = BuildDibImage(picture, palette);
    } catch (const ExportError&) {
        return false;
    }
    const std::size_t description = kBmpInfoHeaderSize + kBmpColourTableSize;
    const auto rows = dib.rows();
    return platform::CreateDIBitmap(dib.bytes.data(), description, rows.data(), rows.size(), target);
}

// An entry holds red in bits 16 to 23 and blue lowest, the reverse of ColorRef: 0x112233 becomes
// 0x332211.
platform::ColorRef EntryColour(std::uint32_t entry) {
    return platform::Rgb(static_cast<std::uint8_t>(entry >> 16), static_cast<std::uint8_t>(entry >> 8),
                         static_cast<std::uint8_t>(entry));
}

}  // namespace kavelo::ui
