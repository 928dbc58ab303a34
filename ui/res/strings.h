#pragma once

#include <QtGlobal>
#include <string>

#include "kavelo_version.h"

namespace kavelo::ui {

// The program's name as its files and settings know it.
inline constexpr const char* kApplicationName = "kavelo";
// The title of its message boxes: the program's name as the user knows it.
inline constexpr const char* kMessageTitle = "Kavelo";

// "Kavelo <platform> Version <version>": the About box's first line, and with
// the author's name the main window's caption.
inline std::string VersionLine() { return std::string("Kavelo ") + kPlatformName + " Version " + kVersion; }
inline std::string SheetCaption() { return VersionLine() + " by Orlenzak"; }

// String 101: the About item. "&A" makes Alt+A its shortcut.
inline constexpr int kAboutItemString = 101;
inline constexpr const char* kAboutItemText = QT_TRANSLATE_NOOP("kavelo", "关于 Kavelo(&A)...");

}  // namespace kavelo::ui
