#pragma once

#include "platform/messages.h"

namespace kavelo::ui {

// The private messages between the sheet and its pages, all posted with
// both parameters 0.
// The archive table and the global palette have been set up again: the
// settings page tells the sheet, the sheet tells the viewer pages.
inline constexpr unsigned kArchivesRebuilt = platform::kWmUser + 1;
// The picture page asks itself to load its current picture.
inline constexpr unsigned kLoadPicture = platform::kWmUser + 2;
// The animation page asks itself to load the chosen sequence.
inline constexpr unsigned kLoadAnimation = platform::kWmUser + 3;

// The settings page loaded another global palette: the sheet tells the
// viewer pages, which recolour what they show.
inline constexpr unsigned kGlobalPaletteChanged = platform::kWmUser + 4;
// The sheet asks itself to open the page and picture of its command line.
inline constexpr unsigned kOpenLaunchItem = platform::kWmUser + 5;
// The window's language has changed: the sheet tells the pages, which show
// the texts they put together themselves anew.
inline constexpr unsigned kLanguageChanged = platform::kWmUser + 7;

// Sent (not posted) by the settings page just before it closes the
// archives to open them again: nothing may read them in the background.
inline constexpr unsigned kArchivesClosing = platform::kWmUser + 6;

// The system command of the About item.
inline constexpr unsigned kAboutCommand = 16;

}  // namespace kavelo::ui
