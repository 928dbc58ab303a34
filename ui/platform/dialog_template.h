#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kavelo::platform {

enum class ControlKind {
    Static,      // a text label
    Icon,        // a static showing an icon resource; text unused, iconId set
    Edit,
    PushButton,
    DefPushButton,
    CheckBox,    // an automatic check box
    ComboBox,    // a drop-down list
    ListBox,
    UpDown,
};

// Style bits of our own; each kind reads the ones that concern it.
enum ControlStyle : std::uint32_t {
    kStyleNone = 0,
    kAlignRight = 1u << 0,     // static: text right-aligned
    kAlignCenter = 1u << 1,    // static: text centred
    kDigitsOnly = 1u << 2,     // edit: typing accepts digits only
    kReadOnly = 1u << 3,       // edit
    kSorted = 1u << 4,         // combo box and list box: items kept in order of their text
    kLeftText = 1u << 5,       // check box: the text stands left of the box
    kTabStop = 1u << 6,
    kWrap = 1u << 7,           // up-down: steps past an end arrive at the other end
    kSetBuddyInt = 1u << 8,    // up-down: writes its value into its buddy
    kArrowKeys = 1u << 9,      // up-down: the up and down keys in the buddy step it
    kAutoBuddy = 1u << 10,     // up-down: the control before it in the template is its buddy
    kAlignBuddyRight = 1u << 11,  // up-down: sits inside the buddy's right edge
    kBorder = 1u << 12,
};

// One control of a dialog template. Position and size are in dialog units.
struct ControlTemplate {
    int id = -1;  // -1 for labels that are never addressed
    ControlKind kind = ControlKind::Static;
    std::uint32_t style = kStyleNone;
    std::string text;
    int x = 0, y = 0, cx = 0, cy = 0;
    int iconId = 0;
};

// A dialog as data: caption, size in dialog units, font and controls in
// tab order.
struct DialogTemplate {
    int id = 0;
    std::string caption;
    int cx = 0, cy = 0;
    std::string fontName;
    int fontPoints = 8;
    std::vector<ControlTemplate> controls;
};

}  // namespace kavelo::platform
