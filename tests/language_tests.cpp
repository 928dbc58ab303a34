/*
 * Checks how the program picks its language, from a locale name and from a name typed by the user.
 * The first test feeds locale names straight to LanguageFromLocaleName. The second goes through
 * ParseLanguage, where a bare zh depends on the environment, so it clears three locale variables,
 * sets LANG for each case and puts the old values back. It ends by parsing each language's own
 * code back to that language.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "language.h"
#include "test_support.h"

namespace kavelo {

TEST(Language, ChineseLocalesGiveTheirFormAndEveryOtherEnglish) {
    const struct {
        const char* locale;
        Language expected;
    } cases[] = {
        {"zh", Language::SimplifiedChinese},
        {"zh_CN.UTF-8", Language::SimplifiedChinese},
        {"zh_SG.utf8", Language::SimplifiedChinese},
        {"zh_TW", Language::TraditionalChinese},
        {"ZH_hk.utf8", Language::TraditionalChinese},
        {"zh_MO.UTF-8@stroke", Language::TraditionalChinese},
        {"zh-Hant", Language::TraditionalChinese},
        {"zh_Hans_HK", Language::SimplifiedChinese},
        {"zh_CN.tw", Language::SimplifiedChinese},  // an encoding named like a region is no region
        {"en_US.UTF-8", Language::English},
        {"en_TW.UTF-8", Language::English},
        {"C.UTF-8", Language::English},
        {"POSIX", Language::English},
        {"", Language::English},
        {"zhx", Language::English},
    };
    for (const auto& c : cases) EXPECT_EQ(LanguageFromLocaleName(c.locale), c.expected) << c.locale;
}

TEST(Language, ParsesTheCodesAndZhAsTheLocalesForm) {
    const char* const kVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // An empty optional means that the variable was not set, which differs from set but empty.
    // LC_ALL and LC_MESSAGES are cleared because in the usual order they outrank LANG.
    std::optional<std::string> kept[3];
    for (int i = 0; i < 3; ++i) {
        if (const char* value = std::getenv(kVariables[i])) kept[i] = value;
        test::UnsetEnvironment(kVariables[i]);
    }
    const struct {
        const char* name;
        const char* locale;
        std::optional<Language> expected;
    } cases[] = {
        {"zh-Hans", "zh_TW.UTF-8", Language::SimplifiedChinese},
        {"ZH_HANT", "zh_CN.UTF-8", Language::TraditionalChinese},
        {"zh", "zh_HK.UTF-8", Language::TraditionalChinese},
        {"zh", "zh_CN.UTF-8", Language::SimplifiedChinese},
        {"zh", "en_US.UTF-8", Language::SimplifiedChinese},
        {"EN", "zh_TW.UTF-8", Language::English},
        {"zh-TW", "zh_TW.UTF-8", std::nullopt},
        {"fr", "en_US.UTF-8", std::nullopt},
        {"", "en_US.UTF-8", std::nullopt},
    };
    // A failed EXPECT does not leave the loop, so the values kept above are restored in any case.
    for (const auto& c : cases) {
        test::SetEnvironment("LANG", c.locale);
        EXPECT_EQ(ParseLanguage(c.name), c.expected) << c.name << " in " << c.locale;
    }
    for (int i = 0; i < 3; ++i) {
        if (kept[i])
            test::SetEnvironment(kVariables[i], kept[i]->c_str());
        else
            test::UnsetEnvironment(kVariables[i]);
    }
    for (const Language language : {Language::SimplifiedChinese, Language::TraditionalChinese, Language::English})
        EXPECT_EQ(ParseLanguage(LanguageCode(language)), language) << LanguageCode(language);
}

}  // namespace kavelo
