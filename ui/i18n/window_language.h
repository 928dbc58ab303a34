#pragma once

#include <optional>

#include "language.h"

namespace kavelo::ui {

// The settings key of the language chosen on the settings page ("zh-Hans",
// "zh-Hant" or "en"; an older "zh" means the locale's form), in
// QSettings("kavelo", "kavelo").
inline constexpr const char* kLanguageSettingsKey = "language";

// Switches the window to language at once: the window's own texts (from the
// built-in table of each language), Qt's texts (standard buttons, file
// dialogs), the page models' texts and the libraries' messages. Widgets
// that are shown retranslate on the LanguageChange event that follows.
void SetWindowLanguage(Language language);
Language WindowLanguage();

// The choice saved on the settings page, if any.
std::optional<Language> SavedWindowLanguage();
void SaveWindowLanguage(Language language);

// The language a run starts in: the one the command line asked for, else
// the one chosen on the settings page, else the locale's.
Language StartLanguage(std::optional<Language> asked);

}  // namespace kavelo::ui
