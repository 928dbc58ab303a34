/*
 * Draws filled shapes and lines as colour indexes into one buffer, and returns a copy of it with
 * the rows flipped. Shapes reach the buffer through Set, which clips each pixel, so they may
 * extend past the edges; later drawing overwrites earlier.
 */
#include "canvas.h"

#include <algorithm>
#include <cstdlib>

namespace kavelo::demo {

void Canvas::Set(int x, int y, std::uint8_t colour) {
    // Without the x test, x equal to width_ would land on the first pixel of the next row.
    if (x >= 0 && y >= 0 && x < width_ && y < height_) pixels_[static_cast<std::size_t>(y * width_ + x)] = colour;
}

void Canvas::FillRect(int x, int y, int w, int h, std::uint8_t colour) {
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) Set(xx, yy, colour);
}

void Canvas::FillEllipse(int cx, int cy, int rx, int ry, std::uint8_t colour) {
    // The ellipse equation multiplied out by both squared radii, so a zero radius gives a line
    // instead of a division by zero.
    for (int y = -ry; y <= ry; ++y)
        for (int x = -rx; x <= rx; ++x)
            if (x * x * ry * ry + y * y * rx * rx <= rx * rx * ry * ry) Set(cx + x, cy + y, colour);
}

void Canvas::FillDiamond(int x, int y, int w, int h, std::uint8_t colour) {
    const int half = h / 2;
    for (int yy = 0; yy < h; ++yy) {
        const int fromMiddle = std::abs(yy - half);
        // Half the row's width. For 64 by 47, row 23 gets 32 and fills columns 0 to 63; row 0 gets
        // 32 - 31 = 1 and fills columns 31 and 32.
        const int span = w / 2 - (fromMiddle * w) / (h == 0 ? 1 : h);
        for (int xx = w / 2 - span; xx < w / 2 + span; ++xx) Set(x + xx, y + yy, colour);
    }
}

void Canvas::Line(int x0, int y0, int x1, int y1, std::uint8_t colour) {
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    while (true) {
        Set(x0, y0, colour);
        if (x0 == x1 && y0 == y1) break;
        // Both tests use this one value, so a step can move in x and y together. From (0,0) to
        // (3,1) the pixels are (0,0), (1,0), (2,1), (3,1).
        const int e2 = 2 * error;
        if (e2 >= dy) { error += dy; x0 += sx; }
        if (e2 <= dx) { error += dx; y0 += sy; }
    }
}

std::vector<std::uint8_t> Canvas::Pixels() const {
    std::vector<std::uint8_t> bottomUp(pixels_.size());
    for (int y = 0; y < height_; ++y)
        std::copy_n(pixels_.begin() + static_cast<std::ptrdiff_t>(y * width_), width_,
                    bottomUp.begin() + static_cast<std::ptrdiff_t>((height_ - 1 - y) * width_));
    return bottomUp;
}

}  // namespace kavelo::demo
