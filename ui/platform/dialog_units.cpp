/*
 * Turns a template's font and dialog-unit coordinates into a Qt font and pixel rectangles. The
 * font comes first, its metrics give the base units, and MapDialogRect scales horizontal values by
 * units.x over 4 and vertical ones by units.y over 8.
 */
#include "dialog_units.h"

#include <QFontMetrics>
#include <QStringList>

namespace kavelo::platform {

namespace {
constexpr int kSubstitutePixelSize = 12;
constexpr int kHorizontalDivisor = 4;
constexpr int kVerticalDivisor = 8;
const char* const kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
}  // namespace

QFont DialogFont(const std::string& name, int points) {
    QFont font;
    if (name.empty() || name == "MS Sans Serif") {
        font.setFamilies({"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Droid Sans Fallback", "sans-serif"});
        font.setPixelSize(kSubstitutePixelSize);
    } else {
        font.setFamily(QString::fromStdString(name));
        font.setPointSize(points > 0 ? points : 8);
    }
    return font;
}

BaseUnits DialogBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int extent = metrics.horizontalAdvance(QString::fromLatin1(kAlphabet));
    // Halving after adding one rounds the average width to the nearest pixel: an extent of 338
    // gives 13, then 7, while 317 gives 12, then 6.
    return {(extent / 26 + 1) / 2, metrics.height()};
}

int DialogUnitsToPixels(int units, int base, int divisor) {
    // The product is 64-bit so that large factors cannot overflow it. 5 units at base 6 over 4
    // give (30 + 2) / 4 = 8, and -5 units give -8.
    const long long product = static_cast<long long>(units) * base;
    // MulDiv rounds halves away from zero.
    const long long half = divisor / 2;
    return static_cast<int>(product >= 0 ? (product + half) / divisor : -((-product + half) / divisor));
}

QRect MapDialogRect(const BaseUnits& units, int x, int y, int cx, int cy) {
    return QRect(DialogUnitsToPixels(x, units.x, kHorizontalDivisor), DialogUnitsToPixels(y, units.y, kVerticalDivisor),
                 DialogUnitsToPixels(cx, units.x, kHorizontalDivisor),
                 DialogUnitsToPixels(cy, units.y, kVerticalDivisor));
}

}  // namespace kavelo::platform
