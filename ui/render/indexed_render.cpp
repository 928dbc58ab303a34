/*
 * Gives the checkerboard's colours and tile, and colour tables in which index 0 can be
 * see-through: its entry becomes 0, while ColourTable gives the others full alpha.
 */
#include "indexed_render.h"

#include <algorithm>

namespace kavelo::widgets {

namespace {
constexpr QRgb kOpaque = 0xFF000000u;
constexpr qsizetype kColourCount = 256;
}  // namespace

// Integer division turns a point into square numbers: (7, 0) gives 0, light; (8, 0) gives 1, dark;
// (8, 8) gives 2, light.
std::uint32_t CheckerColour(int x, int y) {
    return ((x / kCheckerSquare + y / kCheckerSquare) % 2 == 0) ? kCheckerLight : kCheckerDark;
}

const QImage& CheckerTile() {
    static const QImage tile = [] {
        QImage image(2 * kCheckerSquare, 2 * kCheckerSquare, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, kOpaque | CheckerColour(x, y));
        return image;
    }();
    return tile;
}

QList<QRgb> ColourTable(std::span<const std::uint32_t> colours, bool indexZeroTransparent) {
    QList<QRgb> table(kColourCount, kOpaque);
    const auto entries = std::min<std::size_t>(colours.size(), kColourCount);
    for (std::size_t k = 0; k < entries; ++k) table[static_cast<qsizetype>(k)] = kOpaque | (colours[k] & 0xFFFFFFu);
    // Comes after the copy loop, which would otherwise make entry 0 opaque again.
    if (indexZeroTransparent) table[0] = 0;
    return table;
}

QImage WithIndexZeroTransparent(QImage indexed) {
    QList<QRgb> table = indexed.colorTable();
    if (!table.isEmpty()) table[0] = 0;
    indexed.setColorTable(table);
    return indexed;
}

}  // namespace kavelo::widgets
