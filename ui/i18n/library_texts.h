#pragma once

#include <span>

namespace kavelo::ui {

// The libraries' names that the window shows (the edition labels, the
// action names), listed here so that the translation tools collect them
// with the window's own texts. The pages translate them where they show
// them.
std::span<const char* const> LibraryTextsShown();

}  // namespace kavelo::ui
