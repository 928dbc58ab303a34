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
    std::set<char> used;
    for (std::size_t i = 0; i + 1 < pattern.size(); ++i)
        if (pattern[i] == '%' && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') used.insert(pattern[i + 1]);
    return used;
}

// Every code of a table has exactly one text, not empty, and the languages
// agree on the parameters, so that no translation is missing or loses a
// value.
template <class Code>
void ExpectComplete(int count, std::span<const MessageEntry<Code>> chinese, std::span<const MessageEntry<Code>> english) {
    for (const auto* table : {&chinese, &english}) {
        const char* name = table == &chinese ? "zh" : "en";
        EXPECT_EQ(table->size(), static_cast<std::size_t>(count)) << name;
        std::set<int> seen;
        for (const auto& entry : *table) {
            EXPECT_TRUE(seen.insert(static_cast<int>(entry.code)).second) << name << " twice: " << static_cast<int>(entry.code);
            ASSERT_NE(entry.pattern, nullptr) << name;
            EXPECT_STRNE(entry.pattern, "") << name;
        }
    }
    for (int c = 0; c < count; ++c) {
        const auto code = static_cast<Code>(c);
        const char* zh = FindPattern(chinese, code);
        const char* en = FindPattern(english, code);
        ASSERT_NE(zh, nullptr) << "no Chinese text for " << c;
        ASSERT_NE(en, nullptr) << "no English text for " << c;
        EXPECT_EQ(Parameters(zh), Parameters(en)) << zh << " / " << en;
    }
}

TEST(MessageTablesTest, EveryCodeHasATextInEveryLanguage) {
    ExpectComplete<ArchiveMessage>(kArchiveMessageCount, kArchiveMessagesZh, kArchiveMessagesEn);
    ExpectComplete<ExportMessage>(kExportMessageCount, kExportMessagesZh, kExportMessagesEn);
    ExpectComplete<PackMessage>(kPackMessageCount, kPackMessagesZh, kPackMessagesEn);
    ExpectComplete<CompareMessage>(kCompareMessageCount, kCompareMessagesZh, kCompareMessagesEn);
}

TEST(MessageTablesTest, FillsNumberedParametersOnly) {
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

TEST(MessageTablesTest, ErrorsCarryTheirCodeAndRenderInEitherLanguage) {
    SetLanguage(Language::English);
    const ArchiveError decoding(ArchiveMessage::DecodeErrorAtOffset, {"4"});
    SetLanguage(Language::Chinese);
    // what() keeps the language it was raised in; Text() renders anew.
    EXPECT_STREQ(decoding.what(), "Decoding error: offset [4]");
    EXPECT_EQ(decoding.code(), ArchiveMessage::DecodeErrorAtOffset);
    EXPECT_EQ(decoding.args(), (std::vector<std::string>{"4"}));
    EXPECT_EQ(decoding.Text(Language::Chinese), "解码错误:偏移[4]");

    const ExportError open(ExportMessage::OpenFailed, {"out/KV0000012.bmp"}, "Permission denied");
    EXPECT_STREQ(open.what(), "打开文件[out/KV0000012.bmp]失败: Permission denied");
    EXPECT_EQ(open.reason(), "Permission denied");
    EXPECT_EQ(open.Text(Language::English), "Opening file [out/KV0000012.bmp] failed: Permission denied");
    // Without a reason the text ends with the original one.
    EXPECT_EQ(ExportError(ExportMessage::WriteFailed, {"a.gif"}).Text(Language::Chinese), "写入文件[a.gif]失败");
}

}  // namespace
}  // namespace kavelo
