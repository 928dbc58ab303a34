#pragma once

#include <QPainter>
#include <cstdint>
#include <memory>

#include "bitmap.h"

namespace kavelo::platform {

// A colour as the drawing operations take it: red in the low byte, then
// green, then blue.
using ColorRef = std::uint32_t;
inline constexpr ColorRef Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return red | (static_cast<ColorRef>(green) << 8) | (static_cast<ColorRef>(blue) << 16);
}
inline constexpr ColorRef kBlack = Rgb(0, 0, 0);
inline constexpr ColorRef kWhite = Rgb(255, 255, 255);

enum class PenStyle {
    Solid,
    Dot,  // three pixels drawn, three left in the background colour
};
// A one-pixel pen.
struct Pen {
    PenStyle style = PenStyle::Solid;
    ColorRef colour = kBlack;
};
struct Brush {
    ColorRef colour = kWhite;
};

// A device context: draws on a window while it paints, or on a bitmap. It
// starts with the default pen (solid black), the default brush (white) and a
// white background, which shows in the gaps of a dotted pen.
class DeviceContext {
public:
    explicit DeviceContext(QPaintDevice* device);
    explicit DeviceContext(Bitmap& bitmap);
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // Select a pen or brush; each returns the one it replaces.
    Pen SelectPen(const Pen& pen);
    Brush SelectBrush(const Brush& brush);

    // Outlines with the pen the pixels from (left, top) to (right - 1,
    // bottom - 1) and fills the inside with the brush.
    void Rectangle(int left, int top, int right, int bottom);
    // Copies the w × h pixels of the source at (sx, sy) to (x, y).
    void BitBlt(int x, int y, int width, int height, const Bitmap& source, int sx, int sy);
    // Copies like BitBlt, stretched from sw × sh, leaving out every pixel
    // whose colour is exactly the key.
    void TransparentBlt(int x, int y, int width, int height, const Bitmap& source, int sx, int sy, int sw, int sh,
                        ColorRef key);

private:
    void Line(int x0, int y0, int x1, int y1, int& phase);
    void Plot(int x, int y, int& phase);

    QPainter painter_;
    Pen pen_;
    Brush brush_;
    ColorRef background_ = kWhite;
};

}  // namespace kavelo::platform
