#pragma once

namespace kavelo::ui {

// The program's name: the title of its message boxes.
inline constexpr const char* kApplicationName = "kavelo";
inline constexpr const char* kVersion = "1.0.0.1";

// The main window's caption.
inline constexpr const char* kSheetCaption = "Kavelo Windows Version 1.1 by Orlenzak";

// String 101: the About item. "&A" makes Alt+A its shortcut.
inline constexpr int kAboutItemString = 101;
inline constexpr const char* kAboutItemText = "关于 Kavelo(&A)...";

}  // namespace kavelo::ui
