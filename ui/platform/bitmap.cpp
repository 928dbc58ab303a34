/*
 * Builds the images that a Bitmap holds, either a blank black one for drawing into or one decoded
 * from an 8-bit bitmap in memory. Both routes empty the Bitmap first and limit the pixel count
 * before allocating. Decoding checks the header, looks up each pixel's byte in the colour table
 * and attaches the image only when it is complete, so a failure leaves the Bitmap empty.
 */
#include "bitmap.h"

#include <cstring>

#include "animation.h"
#include "bmp.h"

namespace kavelo::platform {

namespace {
// Far beyond any picture of the archives; refuses hostile sizes before
// anything is allocated.
constexpr auto kMaxPixels = static_cast<std::int64_t>(kMaxCanvasSize);

// Shifting a top byte of 128 or more by 24 bits would reach the sign bit of an int, so that byte
// is widened to unsigned first.
std::uint32_t U32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

bool Bitmap::CreateCompatible(int width, int height) {
    image_ = QImage();
    if (width <= 0 || height <= 0 || static_cast<std::int64_t>(width) * height > kMaxPixels) return false;
    image_ = QImage(width, height, QImage::Format_RGB32);
    image_.fill(Qt::black);
    return !image_.isNull();
}

bool CreateDIBitmap(const std::uint8_t* description, std::size_t descriptionSize, const std::uint8_t* rows,
                    std::size_t rowsSize, Bitmap& target) {
    target.Delete();
    if (description == nullptr || descriptionSize < kBmpInfoHeaderSize + kBmpColourTableSize) return false;
    if (U32(description) != kBmpInfoHeaderSize || U16(description + kBmpBitsPerPixelAt) != kBmpBitsPerPixel ||
        U32(description + kBmpCompressionAt) != kBmpUncompressed)
        return false;
    const auto width = static_cast<std::int32_t>(U32(description + kBmpWidthAt));
    const auto signedHeight = static_cast<std::int32_t>(U32(description + kBmpHeightAt));
    const bool bottomUp = signedHeight > 0;
    // Widened before negating, because the lowest 32-bit value has no positive counterpart in 32
    // bits.
    const std::int64_t height = bottomUp ? signedHeight : -static_cast<std::int64_t>(signedHeight);
    if (width <= 0 || height <= 0 || static_cast<std::int64_t>(width) * height > kMaxPixels) return false;
    const std::size_t rowSize = BmpRowSize(width);
    if (rows == nullptr || rowsSize < rowSize * static_cast<std::size_t>(height)) return false;

    QRgb colours[kBmpColourCount];
    const std::uint8_t* table = description + kBmpInfoHeaderSize;
    for (std::size_t i = 0; i < kBmpColourCount; ++i)
        colours[i] = qRgb(table[4 * i + 2], table[4 * i + 1], table[4 * i]);

    QImage image(width, static_cast<int>(height), QImage::Format_RGB32);
    if (image.isNull()) return false;
    for (int y = 0; y < height; ++y) {
        // In a bottom-up bitmap of 3 rows, image row 0 comes from stored row 2 and image row 2
        // from stored row 0.
        const std::int64_t source = bottomUp ? height - 1 - y : y;
        const std::uint8_t* in = rows + static_cast<std::size_t>(source) * rowSize;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) out[x] = colours[in[x]];
    }
    target.Attach(std::move(image));
    return true;
}

}  // namespace kavelo::platform
