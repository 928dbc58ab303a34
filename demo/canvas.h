#pragma once

#include <cstdint>
#include <vector>

namespace kavelo::demo {

// A small drawing surface for the sample pictures, top row first as one
// draws; Pixels() hands them over bottom row first as the archives store them.
class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height), pixels_(static_cast<std::size_t>(width * height), 0) {}

    int width() const { return width_; }
    int height() const { return height_; }
    void Set(int x, int y, std::uint8_t colour);
    void FillRect(int x, int y, int w, int h, std::uint8_t colour);
    void FillEllipse(int cx, int cy, int rx, int ry, std::uint8_t colour);
    // The diamond of a map tile: corners at the middle of each edge.
    void FillDiamond(int x, int y, int w, int h, std::uint8_t colour);
    void Line(int x0, int y0, int x1, int y1, std::uint8_t colour);

    std::vector<std::uint8_t> Pixels() const;

private:
    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
};

// Colour index of shade s (0 dark to 15 light) of hue h (0 to 13) in the
// sample palettes.
inline std::uint8_t Shade(int hue, int shade) { return static_cast<std::uint8_t>(16 + hue * 16 + shade); }

}  // namespace kavelo::demo
