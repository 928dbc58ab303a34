#pragma once

#include <QColor>
#include <QPalette>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kavelo::widgets {

// How the window is coloured: as the desktop is, or light or dark whatever
// the desktop says (a choice in the picture views' context menu).
enum class ColourScheme { System, Light, Dark };

// "system", "light" or "dark", as the window's memory keeps it.
std::string SchemeCode(ColourScheme scheme);
std::optional<ColourScheme> ParseScheme(std::string_view code);

// Whether a palette is a dark one: its window darker than its text.
bool IsDark(const QPalette& palette);

// What the window does for a choice: whether it is drawn dark, and whether
// Kavelo brings its own style (Fusion) and palette because the platform's
// palette is not the one wanted. Without a choice the window follows the
// desktop; the platform's palette may not (Qt on Windows stays light on a
// dark desktop).
struct SchemeLook {
    bool dark = false;
    bool ownPalette = false;
    bool operator==(const SchemeLook&) const = default;
};
SchemeLook LookFor(ColourScheme chosen, bool desktopDark, bool platformPaletteDark);

// A dark palette for Fusion in which every text keeps a contrast of at
// least 4.5:1 with what it is written on, disabled texts 3:1.
QPalette DarkPalette();

// Contrast of two colours as the WCAG defines it (1 to 21).
double Contrast(QColor a, QColor b);

// Text that tells a mistake, readable on the window of palette.
QColor ErrorTextColour(const QPalette& palette);

// The kinds of difference a thumbnail's comparison badge tells apart, and
// its colours on the window of palette: a dark fill under white text on a
// light window, a light fill under black text on a dark one, so that the
// text keeps 4.5:1 against the fill and the fill 3:1 against the grid.
enum class BadgeKind { Added, Pixels, Palette, Fields, Damaged };
struct BadgeColours {
    QColor fill;
    QColor text;
};
BadgeColours BadgeColoursFor(BadgeKind kind, const QPalette& palette);

// Colours the running application as scheme asks. The platform's own style
// and palette, taken at the first call, are returned to whenever they are
// what is wanted.
void ApplyColourScheme(ColourScheme scheme);
ColourScheme CurrentColourScheme();

// A choice the user made in a menu: applied, then handed to the handler
// (the main window keeps it for the next run).
void ChooseColourScheme(ColourScheme scheme);
void SetColourSchemeChosenHandler(std::function<void(ColourScheme)> handler);

}  // namespace kavelo::widgets
