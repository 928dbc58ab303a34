#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>

namespace kavelo::platform {

// A displayable bitmap: holds a picture ready to be copied to the screen,
// or nothing.
class Bitmap {
public:
    bool HasBitmap() const { return !image_.isNull(); }
    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    void Delete() { image_ = QImage(); }
    void Attach(QImage image) { image_ = std::move(image); }

    // An off-screen bitmap of w × h pixels for drawing into, initially
    // black; false (and no bitmap) when either side is not positive.
    bool CreateCompatible(int width, int height);

    const QImage& image() const { return image_; }
    QImage& image() { return image_; }

private:
    QImage image_;
};

// Makes a displayable bitmap from an 8-bit device-independent bitmap: the
// 40-byte information header and the 256-entry colour table (blue, green,
// red, 0) in `description`, the rows padded to four bytes in `rows`, bottom
// row first when the header's height is positive. The result shows the
// picture upright, its top-left pixel at (0, 0). Returns false, leaving
// `target` without a bitmap, when the description is not such a bitmap or
// the rows are too short.
bool CreateDIBitmap(const std::uint8_t* description, std::size_t descriptionSize, const std::uint8_t* rows,
                    std::size_t rowsSize, Bitmap& target);

}  // namespace kavelo::platform
