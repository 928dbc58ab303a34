#pragma once

#include <optional>
#include <string_view>

namespace kavelo {

// The languages Kavelo speaks: Chinese in its two scripts, and English.
// The original texts are Chinese; each Chinese form shows every text in its
// own script, so that no screen mixes the two.
enum class Language { SimplifiedChinese, TraditionalChinese, English };

inline bool IsChinese(Language language) { return language != Language::English; }

// The language the user's locale asks for: the first set of LC_ALL,
// LC_MESSAGES and LANG; a Chinese locale gives Chinese, in traditional
// script for Taiwan, Hong Kong and Macau ("zh_TW", "zh_HK.UTF-8", "zh_MO")
// and for a locale that names the script ("zh_Hant"), in simplified script
// for every other ("zh", "zh_CN.UTF-8", "zh_SG"); every other locale (and
// none) gives English.
Language LanguageFromEnvironment();
// The same rule on a locale name.
Language LanguageFromLocaleName(std::string_view locale);

// The Chinese form the locale would choose, whatever its language: for
// "zh" on the command line.
Language ChineseFormFromEnvironment();

// A language as --lang takes it, case-insensitive: "en", "zh-Hans",
// "zh-Hant" (also with '_'), or "zh" for the locale's Chinese form; nullopt
// otherwise.
std::optional<Language> ParseLanguage(std::string_view name);
const char* LanguageCode(Language language);  // "zh-Hans", "zh-Hant" or "en"

// The language the libraries' messages are rendered in, for the whole
// process. Simplified Chinese until set.
void SetLanguage(Language language);
Language CurrentLanguage();

}  // namespace kavelo
