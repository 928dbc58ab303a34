#pragma once

#include <QIcon>

namespace kavelo::ui {

// Icon ids.
inline constexpr int kProgramIcon = 128;
inline constexpr int kPictureTabIcon = 131;
inline constexpr int kAnimationTabIcon = 132;
inline constexpr int kSettingsTabIcon = 133;

// Our icons, drawn in code at the sizes the window asks for; an empty icon
// for other ids.
QIcon MakeIcon(int id);

}  // namespace kavelo::ui
