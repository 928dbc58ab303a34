#include "language.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <string>

namespace kavelo {

namespace {

std::atomic<Language> g_language{Language::Chinese};

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

Language LanguageFromLocaleName(std::string_view locale) {
    const std::string name = Lower(locale);
    const bool chinese = name.size() >= 2 && name.compare(0, 2, "zh") == 0 && (name.size() == 2 || !std::isalpha(static_cast<unsigned char>(name[2])));
    return chinese ? Language::Chinese : Language::English;
}

Language LanguageFromEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return LanguageFromLocaleName(value);
    }
    return Language::English;
}

std::optional<Language> ParseLanguage(std::string_view name) {
    const std::string lower = Lower(name);
    if (lower == "zh") return Language::Chinese;
    if (lower == "en") return Language::English;
    return std::nullopt;
}

const char* LanguageCode(Language language) { return language == Language::Chinese ? "zh" : "en"; }

void SetLanguage(Language language) { g_language.store(language); }
Language CurrentLanguage() { return g_language.load(); }

}  // namespace kavelo
