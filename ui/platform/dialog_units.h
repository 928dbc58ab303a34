#pragma once

#include <QFont>
#include <QRect>
#include <string>

namespace kavelo::platform {

// The font a dialog's controls are drawn with, in pixels per dialog unit:
// x = baseX / 4, y = baseY / 8.
struct BaseUnits {
    int x = 0;  // average width of the font's alphabetic characters
    int y = 0;  // height of the font
};

// The font for a template's font name and size. The templates name "MS Sans
// Serif" 8, which a Chinese system draws with a 12-pixel CJK font through its
// font substitution; we ask for a CJK sans-serif font of that size.
QFont DialogFont(const std::string& name, int points);

// Base units as the dialog manager computes them: the width of the 52 Latin
// letters divided by 26, rounded, and the font's height.
BaseUnits DialogBaseUnits(const QFont& font);

// Converts dialog units to pixels, rounding as the system's MulDiv does.
int DialogUnitsToPixels(int units, int base, int divisor);
QRect MapDialogRect(const BaseUnits& units, int x, int y, int cx, int cy);

}  // namespace kavelo::platform
