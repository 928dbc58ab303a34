/*
 * Checks the translated message tables of several modules and the errors built from them. One
 * template walks a module's three language tables, first each on its own and then code by code
 * against the simplified Chinese text. The later tests cover the filling of numbered parameters
 * and the two ways an error gives its text. The language set by SetLanguage outlives the call, so
 * the order of switching and constructing decides what what() returns.
 */
#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>

#include "archive_error.h"
#include "compare_error.h"
#include "export_error.h"
#include "hint_log.h"
#include "pack_error.h"

namespace kavelo {
namespace {

// The parameters a pattern uses: the digits after each %.
std::set<char> Parameters(const std::string& pattern) {
    // A set drops order and repeats, so a translation may place %1 and %2 as its grammar needs.
    std::set<char> used;
    // Writing i + 1 < size() keeps the look-ahead inside the string and also holds for an empty
    // one, where size() - 1 would wrap around. "100% [%1]" gives {1}, and "end %" gives nothing.
    for (std::size_t i = 0; i + 1 < pattern.size(); ++i)
        if (pattern[i] == '%' && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') used.insert(pattern[i + 1]);
    return used;
}

// Every code of a table has exactly one text, not empty, and the languages
// agree on the parameters, so that no translation is missing or loses a
// value.
template <class Code>
void ExpectComplete(int count, std::span<const MessageEntry<Code>> simplified,
                    std::span<const MessageEntry<Code>> traditional, std::span<const MessageEntry<Code>> english) {
    const struct {
        const char* name;
        std::span<const MessageEntry<Code>> table;
    } tables[] = {{"zh-Hans", simplified}, {"zh-Hant", traditional}, {"en", english}};
    for (const auto& [name, table] : tables) {
        // The size, the distinct codes and the lookups below work together: count entries without
        // repeats, with each code found, leave no room for a stray one.
        EXPECT_EQ(table.size(), static_cast<std::size_t>(count)) << name;
        std::set<int> seen;
        for (const auto& entry : table) {
            EXPECT_TRUE(seen.insert(static_cast<int>(entry.code)).second) << name << " twice: " << static_cast<int>(entry.code);
            // A fatal failure returns from this helper alone, so the caller still checks the other
            // modules.
            ASSERT_NE(entry.pattern, nullptr) << name;
            EXPECT_STRNE(entry.pattern, "") << name;
        }
    }
    // Codes must run from 0 to count - 1 without gaps, since they are made by casting the index.
    for (int c = 0; c < count; ++c) {
        const auto code = static_cast<Code>(c);
        const char* original = FindPattern(simplified, code);
        // Parameters() builds a std::string from the pointer, which must not be null.
        ASSERT_NE(original, nullptr) << "no simplified Chinese text for " << c;
        for (const auto& [name, table] : tables) {
            const char* text = FindPattern(table, code);
            ASSERT_NE(text, nullptr) << "no " << name << " text for " << c;
            EXPECT_EQ(Parameters(original), Parameters(text)) << original << " / " << text;
        }
    }
}

TEST(MessageTablesTest, EveryCodeHasATextInEveryLanguage) {
    ExpectComplete<ArchiveMessage>(kArchiveMessageCount, kArchiveMessagesZhHans, kArchiveMessagesZhHant,
                                   kArchiveMessagesEn);
    ExpectComplete<ExportMessage>(kExportMessageCount, kExportMessagesZhHans, kExportMessagesZhHant, kExportMessagesEn);
    ExpectComplete<PackMessage>(kPackMessageCount, kPackMessagesZhHans, kPackMessagesZhHant, kPackMessagesEn);
    ExpectComplete<CompareMessage>(kCompareMessageCount, kCompareMessagesZhHans, kCompareMessagesZhHant,
                                   kCompareMessagesEn);
}

TEST(MessageTablesTest, FillsNumberedParametersOnly) {
    // A number without an argument stays as written, and so does a % with no digit after it.
    const struct {
        const char* pattern;
        std::vector<std::string> args;
        const char* expected;
    } cases[] = {
        {"%2 of %1", {"a", "b"}, "b of a"},
        {"%1%1", {"x"}, "xx"},
        {"100% [%1]", {"7"}, "100% [7]"},
        {"%3 stays", {"a"}, "%3 stays"},
        {"%1", {"%2"}, "%2"},  // an argument is never filled in again
        {"end %", {}, "end %"},
    };
    for (const auto& c : cases) EXPECT_EQ(FillMessage(c.pattern, c.args), c.expected) << c.pattern;
}

TEST(MessageTablesTest, ErrorsCarryTheirCodeAndRenderInEachLanguage) {
    SetLanguage(Language::English);
    // Raised under English and read after the switch, so a text fixed at construction differs from
    // one rendered on demand.
    const ArchiveError decoding(ArchiveMessage::DecodeErrorAtOffset, {"4"});
    SetLanguage(Language::SimplifiedChinese);
    // what() keeps the language it was raised in; Text() renders anew.
    EXPECT_STREQ(decoding.what(), "Decoding error: offset [4]");
    EXPECT_EQ(decoding.code(), ArchiveMessage::DecodeErrorAtOffset);
    EXPECT_EQ(decoding.args(), (std::vector<std::string>{"4"}));
    EXPECT_EQ(decoding.Text(Language::SimplifiedChinese), "解码错误:偏移[4]");
    EXPECT_EQ(decoding.Text(Language::TraditionalChinese), "解碼錯誤:偏移[4]");

    // Simplified Chinese is still set here. The reason follows the text after a colon and stays
    // untranslated in each language.
    const ExportError open(ExportMessage::OpenFailed, {"out/KV0000012.bmp"}, "Permission denied");
    EXPECT_STREQ(open.what(), "打开文件[out/KV0000012.bmp]失败: Permission denied");
    EXPECT_EQ(open.reason(), "Permission denied");
    EXPECT_EQ(open.Text(Language::English), "Opening file [out/KV0000012.bmp] failed: Permission denied");
    // Without a reason the text ends with the original one.
    EXPECT_EQ(ExportError(ExportMessage::WriteFailed, {"a.gif"}).Text(Language::SimplifiedChinese), "写入文件[a.gif]失败");
}

}  // namespace
}  // namespace kavelo
