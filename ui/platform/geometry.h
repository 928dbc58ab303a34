#pragma once

#include <QRect>

namespace kavelo::platform {

// A rectangle by its edges, right and bottom exclusive, as drawing
// operations and layouts of the pages reckon.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    QRect ToQRect() const { return QRect(left, top, right - left, bottom - top); }
    static Rect FromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace kavelo::platform
