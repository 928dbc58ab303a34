/*
 * Decides whether the application is drawn light or dark and switches the Qt style and palette to
 * match. A choice comes in through ChooseColourScheme, or through ApplyColourScheme when no
 * handler is to be told. LookFor weighs it against the desktop's wish and the platform's palette;
 * the outcome is Fusion with a chosen palette or the platform's look restored. The saved look, the
 * scheme and the handler are unlocked globals, so calls belong on the GUI thread.
 */
#include "colour_scheme.h"

#include <QApplication>
#include <QSettings>
#include <QStyle>
#include <QStyleFactory>
#include <algorithm>
#include <cmath>
#include <utility>

namespace kavelo::widgets {

namespace {

// What the platform gave before Kavelo changed anything.
struct PlatformLook {
    // Set by the first ApplyColourScheme and not cleared after, as later the application may be
    // showing Kavelo's look instead of the platform's.
    bool taken = false;
    QString style;
    QPalette palette;
};
PlatformLook g_platform;
ColourScheme g_scheme = ColourScheme::System;
// Whether the style and palette in use are Kavelo's own.
bool g_ownLook = false;
std::function<void(ColourScheme)> g_chosen;

// Makes one sRGB channel linear by the WCAG formula: 0 gives 0 and 255 gives 1.
double Channel(int value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white gives 1.
double Luminance(QColor colour) {
    return 0.2126 * Channel(colour.red()) + 0.7152 * Channel(colour.green()) + 0.0722 * Channel(colour.blue());
}

// Whether the desktop asks programs for dark windows. Windows says so in
// the user's personalisation settings; elsewhere the platform's palette
// follows the desktop's theme.
bool DesktopPrefersDark([[maybe_unused]] const QPalette& platform) {
#ifdef _WIN32
    const QSettings personalise(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
        QSettings::NativeFormat);
    // A missing value reads as 1, so the desktop then counts as light.
    return personalise.value(QStringLiteral("AppsUseLightTheme"), 1).toInt() == 0;
#else
    return IsDark(platform);
#endif
}

}  // namespace

std::string SchemeCode(ColourScheme scheme) {
    switch (scheme) {
        case ColourScheme::Light: return "light";
        case ColourScheme::Dark: return "dark";
        case ColourScheme::System: break;
    }
    return "system";
}

// Compares with SchemeCode's own output, so the two directions cannot drift apart. Case matters:
// "Dark" gives nullopt.
std::optional<ColourScheme> ParseScheme(std::string_view code) {
    for (const ColourScheme scheme : {ColourScheme::System, ColourScheme::Light, ColourScheme::Dark})
        if (code == SchemeCode(scheme)) return scheme;
    return std::nullopt;
}

// Equal luminances count as light.
bool IsDark(const QPalette& palette) {
    return Luminance(palette.color(QPalette::Window)) < Luminance(palette.color(QPalette::WindowText));
}

SchemeLook LookFor(ColourScheme chosen, bool desktopDark, bool platformPaletteDark) {
    SchemeLook look;
    look.dark = chosen == ColourScheme::Dark || (chosen == ColourScheme::System && desktopDark);
    // System on a dark desktop with a light platform palette gives dark and ownPalette; Light with
    // that same palette gives neither, whatever the desktop says.
    look.ownPalette = look.dark != platformPaletteDark;
    return look;
}

QPalette DarkPalette() {
    const QColor window(45, 45, 48), base(30, 30, 32), text(230, 230, 230), button(55, 55, 58);
    const QColor disabledText(140, 140, 140), highlight(42, 110, 187), link(110, 170, 255);
    QPalette palette;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::WindowText, disabled ? disabledText : text);
        palette.setColor(group, QPalette::Base, base);
        palette.setColor(group, QPalette::AlternateBase, window);
        palette.setColor(group, QPalette::Text, disabled ? disabledText : text);
        palette.setColor(group, QPalette::PlaceholderText, disabledText);
        palette.setColor(group, QPalette::Button, button);
        palette.setColor(group, QPalette::ButtonText, disabled ? disabledText : text);
        palette.setColor(group, QPalette::BrightText, QColor(255, 120, 120));
        palette.setColor(group, QPalette::ToolTipBase, button);
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::Highlight, disabled ? button : highlight);
        palette.setColor(group, QPalette::HighlightedText, disabled ? disabledText : Qt::white);
        palette.setColor(group, QPalette::Link, link);
        palette.setColor(group, QPalette::LinkVisited, link.lighter(120));
        palette.setColor(group, QPalette::Light, button.lighter(150));
        palette.setColor(group, QPalette::Midlight, button.lighter(125));
        palette.setColor(group, QPalette::Mid, button.darker(125));
        palette.setColor(group, QPalette::Dark, button.darker(150));
        palette.setColor(group, QPalette::Shadow, Qt::black);
    }
    return palette;
}

// The order of the colours does not matter. Black and white give (1 + 0.05) / (0 + 0.05) = 21.
double Contrast(QColor a, QColor b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ErrorTextColour(const QPalette& palette) {
    return IsDark(palette) ? QColor(255, 130, 130) : QColor(192, 0, 0);
}

BadgeColours BadgeColoursFor(BadgeKind kind, const QPalette& palette) {
    // Green, orange, purple, blue and red, in BadgeKind's order: one shade
    // for light windows, one for dark ones.
    static const QRgb kLight[] = {qRgb(27, 122, 55), qRgb(168, 78, 0), qRgb(118, 60, 178), qRgb(35, 88, 170),
                                  qRgb(190, 30, 40)};
    static const QRgb kDark[] = {qRgb(120, 220, 140), qRgb(255, 176, 96), qRgb(205, 165, 255), qRgb(140, 185, 255),
                                 qRgb(255, 135, 135)};
    // The kind is used as an index unchecked, so a new BadgeKind needs an entry at its place in
    // both tables.
    const auto k = static_cast<std::size_t>(kind);
    if (IsDark(palette)) return {QColor(kDark[k]), QColor(Qt::black)};
    return {QColor(kLight[k]), QColor(Qt::white)};
}

void ApplyColourScheme(ColourScheme scheme) {
    // Must come before the first setStyle or setPalette below, or Kavelo's look would be saved as
    // the platform's.
    if (!g_platform.taken) {
        g_platform = {true, QApplication::style()->name(), QApplication::palette()};
    }
    g_scheme = scheme;
    // Judged by the saved palette, not the current one, which may be DarkPalette from an earlier
    // choice.
    const SchemeLook look =
        LookFor(scheme, DesktopPrefersDark(g_platform.palette), IsDark(g_platform.palette));
    if (!look.ownPalette) {
        // The platform's own look is left alone unless Kavelo replaced it.
        if (!g_ownLook) return;
        // The style is brought back by name, because Qt may delete the style object it replaces.
        QApplication::setStyle(g_platform.style);
        QApplication::setPalette(g_platform.palette);
        g_ownLook = false;
        return;
    }
    g_ownLook = true;
    // Setting a style makes Qt polish the widgets anew, so this is skipped when Fusion is already
    // in use.
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Asked after the style is set, so that a light look gets Fusion's standard palette.
    QApplication::setPalette(look.dark ? DarkPalette() : QApplication::style()->standardPalette());
}

ColourScheme CurrentColourScheme() { return g_scheme; }

void ChooseColourScheme(ColourScheme scheme) {
    ApplyColourScheme(scheme);
    // Called after applying, so the handler already sees the new scheme in CurrentColourScheme.
    if (g_chosen) g_chosen(scheme);
}

void SetColourSchemeChosenHandler(std::function<void(ColourScheme)> handler) { g_chosen = std::move(handler); }

}  // namespace kavelo::widgets
