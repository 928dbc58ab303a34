#pragma once

#include <cstdint>

namespace kavelo::platform {

// Window messages, numbered as on the system the pages were designed on, so
// that a message read in a trace or a page's switch means the same thing.
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

inline constexpr unsigned kWmCommand = 0x0111;
inline constexpr unsigned kWmSysCommand = 0x0112;
inline constexpr unsigned kWmTimer = 0x0113;
inline constexpr unsigned kWmVScroll = 0x0115;
// First number free for a program's own messages.
inline constexpr unsigned kWmUser = 0x0400;

// Command ids of the standard buttons.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

// Notification codes carried in the high word of a WM_COMMAND's wParam.
inline constexpr int kBnClicked = 0;
inline constexpr int kCbnSelChange = 1;

// Scroll codes in the low word of a WM_VSCROLL's wParam; the up-down control
// reports every step as a thumb position with the new value in the high word.
inline constexpr int kSbThumbPosition = 4;

// Message-box buttons and results.
inline constexpr unsigned kMbOk = 0x0;

inline constexpr WParam MakeWParam(int low, int high) {
    return (static_cast<WParam>(static_cast<std::uint16_t>(high)) << 16) | static_cast<std::uint16_t>(low);
}
inline constexpr int LowWord(WParam value) { return static_cast<int>(value & 0xFFFF); }
inline constexpr int HighWord(WParam value) { return static_cast<int>((value >> 16) & 0xFFFF); }
// The high word as a signed 16-bit value, as scroll positions are read.
inline constexpr int SignedHighWord(WParam value) { return static_cast<std::int16_t>((value >> 16) & 0xFFFF); }

}  // namespace kavelo::platform
