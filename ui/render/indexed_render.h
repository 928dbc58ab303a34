#pragma once

#include <QImage>
#include <QList>
#include <QRgb>
#include <cstdint>
#include <span>

namespace kavelo::widgets {

// How pictures of colour indices are drawn in the window: their colour
// table and the checkerboard seen through index 0. Each is made here only.

// The light and dark squares of the checkerboard, and their side in pixels.
inline constexpr std::uint32_t kCheckerLight = 0xFFFFFF;
inline constexpr std::uint32_t kCheckerDark = 0xCCCCCC;
inline constexpr int kCheckerSquare = 8;

// The colour (0xRRGGBB) the checkerboard has at a point of a drawing area.
std::uint32_t CheckerColour(int x, int y);

// Two squares by two of the checkerboard, to be tiled from a drawing
// area's corner.
const QImage& CheckerTile();

// A colour table of 256 entries for colours given as 0xRRGGBB (missing
// entries black), all opaque, or with index 0 transparent.
QList<QRgb> ColourTable(std::span<const std::uint32_t> colours, bool indexZeroTransparent);

// An indexed image whose index 0 is made transparent.
QImage WithIndexZeroTransparent(QImage indexed);

}  // namespace kavelo::widgets
