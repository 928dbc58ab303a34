#include <gtest/gtest.h>

#include "language.h"

namespace kavelo {

TEST(Language, ChineseLocalesGiveChineseAndEveryOtherEnglish) {
    const struct {
        const char* locale;
        Language expected;
    } cases[] = {
        {"zh", Language::Chinese},      {"zh_CN.UTF-8", Language::Chinese}, {"zh_TW", Language::Chinese},
        {"ZH_hk.utf8", Language::Chinese}, {"en_US.UTF-8", Language::English}, {"C.UTF-8", Language::English},
        {"POSIX", Language::English},   {"", Language::English},            {"zhx", Language::English},
    };
    for (const auto& c : cases) EXPECT_EQ(LanguageFromLocaleName(c.locale), c.expected) << c.locale;
}

TEST(Language, ParsesTheTwoCodesOnly) {
    EXPECT_EQ(ParseLanguage("zh"), Language::Chinese);
    EXPECT_EQ(ParseLanguage("EN"), Language::English);
    EXPECT_EQ(ParseLanguage("fr"), std::nullopt);
    EXPECT_EQ(ParseLanguage(""), std::nullopt);
    EXPECT_STREQ(LanguageCode(Language::English), "en");
}

}  // namespace kavelo
