/*
 * Draws rectangles and bitmaps through a QPainter opened on a window or bitmap for the context's
 * lifetime. The selected pen and brush are kept as plain values and applied when a shape is drawn.
 * Rectangle fills its inside and walks its outline with Line, which hands each pixel to Plot; one
 * phase counter passes through all four sides, so a dotted pattern turns the corners unbroken.
 */
#include "device_context.h"

namespace kavelo::platform {

namespace {
// A dotted pen draws this many pixels, then leaves as many.
constexpr int kDotLength = 3;

QColor ToQColor(ColorRef colour) { return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF); }

ColorRef FromQRgb(QRgb rgb) { return Rgb(static_cast<std::uint8_t>(qRed(rgb)), static_cast<std::uint8_t>(qGreen(rgb)), static_cast<std::uint8_t>(qBlue(rgb))); }
}  // namespace

DeviceContext::DeviceContext(QPaintDevice* device) : painter_(device) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
}

// The painter writes straight into the bitmap's own image, so the bitmap must outlive the context.
DeviceContext::DeviceContext(Bitmap& bitmap) : DeviceContext(&bitmap.image()) {}

DeviceContext::~DeviceContext() = default;

Pen DeviceContext::SelectPen(const Pen& pen) {
    const Pen old = pen_;
    pen_ = pen;
    return old;
}

Brush DeviceContext::SelectBrush(const Brush& brush) {
    const Brush old = brush_;
    brush_ = brush;
    return old;
}

void DeviceContext::Plot(int x, int y, int& phase) {
    // With a dotted pen, phases 0 to 2 take the pen colour, 3 to 5 the background, and 6 starts
    // again.
    const bool drawn = pen_.style == PenStyle::Solid || (phase / kDotLength) % 2 == 0;
    ++phase;
    painter_.fillRect(x, y, 1, 1, ToQColor(drawn ? pen_.colour : background_));
}

void DeviceContext::Line(int x0, int y0, int x1, int y1, int& phase) {
    // Horizontal and vertical only; each pixel exactly once.
    const int dx = x1 > x0 ? 1 : (x1 < x0 ? -1 : 0);
    const int dy = y1 > y0 ? 1 : (y1 < y0 ? -1 : 0);
    // The end pixel is left out, for the next side starts there. A slanted line could step past
    // its end and never stop.
    for (int x = x0, y = y0; x != x1 || y != y1; x += dx, y += dy) Plot(x, y, phase);
}

void DeviceContext::Rectangle(int left, int top, int right, int bottom) {
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    if (right - left < 2 || bottom - top < 2) {
        // Too small for an inside: only the outline's pixels.
        painter_.fillRect(left, top, right - left, bottom - top, ToQColor(pen_.colour));
        return;
    }
    // For corners (0, 0) and (4, 3) the inside is 2 × 1 pixels at (1, 1) and the outline has 10
    // pixels.
    painter_.fillRect(left + 1, top + 1, right - left - 2, bottom - top - 2, ToQColor(brush_.colour));
    // Clockwise from the top-left corner, the dot pattern running on.
    int phase = 0;
    Line(left, top, right - 1, top, phase);
    Line(right - 1, top, right - 1, bottom - 1, phase);
    Line(right - 1, bottom - 1, left, bottom - 1, phase);
    Line(left, bottom - 1, left, top, phase);
}

void DeviceContext::BitBlt(int x, int y, int width, int height, const Bitmap& source, int sx, int sy) {
    if (!source.HasBitmap() || width <= 0 || height <= 0) return;
    painter_.drawImage(QRect(x, y, width, height), source.image(), QRect(sx, sy, width, height));
}

void DeviceContext::TransparentBlt(int x, int y, int width, int height, const Bitmap& source, int sx, int sy, int sw,
                                   int sh, ColorRef key) {
    if (!source.HasBitmap() || width <= 0 || height <= 0 || sw <= 0 || sh <= 0) return;
    // The key is compared before stretching, while the colours are still those of the source;
    // ARGB32 supplies the alpha that makes a match transparent.
    const QImage part = source.image().copy(sx, sy, sw, sh).convertToFormat(QImage::Format_ARGB32);
    QImage keyed = part;
    for (int row = 0; row < keyed.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(row));
        for (int column = 0; column < keyed.width(); ++column)
            if (FromQRgb(line[column]) == key) line[column] = qRgba(0, 0, 0, 0);
    }
    painter_.drawImage(QRect(x, y, width, height), keyed);
}

}  // namespace kavelo::platform
