#pragma once

#include <optional>
#include <string_view>

namespace kavelo {

// The two languages Kavelo speaks. Chinese texts are the original ones;
// English is the translation.
enum class Language { Chinese, English };

// The language the user's locale asks for: the first set of LC_ALL,
// LC_MESSAGES and LANG; a Chinese locale ("zh", "zh_CN.UTF-8", "zh_TW")
// gives Chinese, every other one (and none) English.
Language LanguageFromEnvironment();
// The same rule on a locale name.
Language LanguageFromLocaleName(std::string_view locale);

// "zh" or "en" (as --lang takes them, case-insensitive); nullopt otherwise.
std::optional<Language> ParseLanguage(std::string_view name);
const char* LanguageCode(Language language);  // "zh" or "en"

// The language the libraries' messages are rendered in, for the whole
// process. Chinese until set.
void SetLanguage(Language language);
Language CurrentLanguage();

}  // namespace kavelo
