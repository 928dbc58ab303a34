#include "language.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <string>

namespace kavelo {

namespace {

std::atomic<Language> g_language{Language::SimplifiedChinese};

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The locale the environment names: the first set of the three variables.
std::string_view EnvironmentLocale() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return value;
    }
    return {};
}

bool IsChineseLocale(const std::string& lower) {
    return lower.size() >= 2 && lower.compare(0, 2, "zh") == 0 &&
           (lower.size() == 2 || !std::isalpha(static_cast<unsigned char>(lower[2])));
}

// The parts of a Chinese locale name after "zh" ("_tw.utf-8@x" gives "tw"
// and "utf-8", "-hant-hk" gives "hant" and "hk"), checked for a script or a
// region that writes traditional characters.
bool WritesTraditional(const std::string& lower) {
    std::string part;
    const auto traditional = [](const std::string& p) { return p == "hant" || p == "tw" || p == "hk" || p == "mo"; };
    for (std::size_t i = 2; i <= lower.size(); ++i) {
        const char c = i < lower.size() ? lower[i] : '\0';
        if (c == '_' || c == '-' || c == '.' || c == '@' || c == '\0') {
            if (part == "hans") return false;  // a script named outright rules the region
            if (traditional(part)) return true;
            if (c == '.' || c == '@') return false;  // the encoding and modifier name no region
            part.clear();
        } else {
            part += c;
        }
    }
    return false;
}

}  // namespace

Language LanguageFromLocaleName(std::string_view locale) {
    const std::string name = Lower(locale);
    if (!IsChineseLocale(name)) return Language::English;
    return WritesTraditional(name) ? Language::TraditionalChinese : Language::SimplifiedChinese;
}

Language LanguageFromEnvironment() { return LanguageFromLocaleName(EnvironmentLocale()); }

Language ChineseFormFromEnvironment() {
    return LanguageFromEnvironment() == Language::TraditionalChinese ? Language::TraditionalChinese
                                                                     : Language::SimplifiedChinese;
}

std::optional<Language> ParseLanguage(std::string_view name) {
    const std::string lower = Lower(name);
    if (lower == "en") return Language::English;
    if (lower == "zh") return ChineseFormFromEnvironment();
    if (lower == "zh-hans" || lower == "zh_hans") return Language::SimplifiedChinese;
    if (lower == "zh-hant" || lower == "zh_hant") return Language::TraditionalChinese;
    return std::nullopt;
}

const char* LanguageCode(Language language) {
    switch (language) {
        case Language::SimplifiedChinese: return "zh-Hans";
        case Language::TraditionalChinese: return "zh-Hant";
        case Language::English: break;
    }
    return "en";
}

void SetLanguage(Language language) { g_language.store(language); }
Language CurrentLanguage() { return g_language.load(); }

}  // namespace kavelo
