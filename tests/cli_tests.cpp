/*
 * Runs the info command on a temporary sample installation and checks what it writes to a stream,
 * once as JSON and otherwise as text in three languages. The text tests choose the language with
 * SetLanguage before each run, and that choice outlasts the call. They therefore set simplified
 * Chinese again after their loops, which later checks of untranslated-looking strings rely on.
 * Palettes are removed from the installation step by step to see the lists shrink and the hint
 * appear.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include "info_command.h"
#include "language.h"
#include "sample_game.h"
#include "test_support.h"

namespace kavelo {
namespace {

TEST(CliInfoTest, JsonCatalogueOfTheSampleInstallation) {
    test::TempDir dir;
    demo::WriteSampleGame(dir.path());
    std::ostringstream out;
    EXPECT_EQ(cli::RunInfo({dir.path().string(), true}, out), 0);
    const auto json = nlohmann::json::parse(out.str());
    EXPECT_EQ(json["folder"], dir.folder());
    EXPECT_EQ(json["hints"], nlohmann::json::array());
    EXPECT_EQ(json["palettes"], (nlohmann::json{"day.cgp", "dusk.cgp", "night.cgp"}));
    ASSERT_EQ(json["datasets"].size(), 4u);
    const auto& v3 = json["datasets"][2];
    EXPECT_EQ(v3["dataset"], 2);
    EXPECT_EQ(v3["label"], "乐园之卵(精灵)");
    EXPECT_EQ(v3["open"], (nlohmann::json{true, true, true, true}));
    EXPECT_EQ(v3["animations"], 4);
    // The first line break must be the last character. Output without any break fails here too,
    // since npos is not the last position; empty output has already failed in the parser above.
    EXPECT_GT(v3["pictures"].get<int>(), 0);
    // One object on one line.
    EXPECT_EQ(out.str().find('\n'), out.str().size() - 1);
}

TEST(CliInfoTest, TextListsPalettesAndAnimationCounts) {
    test::TempDir dir;
    demo::WriteSampleGame(dir.path());
    // With one palette gone the list must show what lies in the folder, not a fixed set of names.
    std::filesystem::remove(dir.path() / "BIN" / "PAL" / "dusk.cgp");
    // The labels in each language; the names stay as they are, the
    // editions' in the script of a Chinese form.
    const struct {
        Language language;
        const char* palettes;
        const char* animations;
        const char* edition;
    } cases[] = {{Language::English, "\npalettes: day.cgp night.cgp\n", "\n  animations: 4\n", "\ndataset 2 乐园之卵(精灵)\n"},
                 {Language::SimplifiedChinese, "\n调色板: day.cgp night.cgp\n", "\n  动画: 4\n", "\n数据集 2 乐园之卵(精灵)\n"},
                 {Language::TraditionalChinese, "\n調色板: day.cgp night.cgp\n", "\n  動畫: 4\n", "\n數據集 2 樂園之卵(精靈)\n"}};
    for (const auto& c : cases) {
        SetLanguage(c.language);
        std::ostringstream out;
        cli::RunInfo({dir.path().string(), false}, out);
        EXPECT_NE(out.str().find(c.palettes), std::string::npos) << out.str();
        EXPECT_NE(out.str().find(c.animations), std::string::npos) << out.str();
        EXPECT_NE(out.str().find(c.edition), std::string::npos) << out.str();
    }
    // The hint checked further down is expected in simplified Chinese, so the language has to be
    // set back before the next run.
    SetLanguage(Language::SimplifiedChinese);

    // Without palettes the hint of the settings page appears too.
    std::filesystem::remove_all(dir.path() / "BIN" / "PAL");
    std::ostringstream bare;
    cli::RunInfo({dir.path().string(), true}, bare);
    const auto json = nlohmann::json::parse(bare.str());
    // Braces around one string make a JSON array of one element, so this also checks that no
    // second hint is given.
    EXPECT_EQ(json["hints"], nlohmann::json{"未找到调色板文件"});
    EXPECT_EQ(json["palettes"], nlohmann::json::array());
}

TEST(CliInfoTest, MissingFolderReportsTheFirstSearchPath) {
    test::TempDir dir;
    const struct {
        Language language;
        const char* missing;
        const char* closed;
    } cases[] = {{Language::SimplifiedChinese, "不存在", "PictureIndex=否"},
                 {Language::TraditionalChinese, "不存在", "PictureIndex=否"},
                 {Language::English, " does not exist", "PictureIndex=no"}};
    for (const auto& c : cases) {
        SetLanguage(c.language);
        std::ostringstream out;
        cli::RunInfo({(dir.path() / "nowhere").string(), false}, out);
        // The path is looked for together with the words that follow it, so the message must name
        // this very pattern as the missing one.
        EXPECT_NE(out.str().find(NativeSeparators(dir.folder() + "nowhere/BIN/GraphicInfo_*.bin") + c.missing), std::string::npos)
            << out.str();
        EXPECT_NE(out.str().find(c.closed), std::string::npos) << out.str();
    }
    SetLanguage(Language::SimplifiedChinese);
}

}  // namespace
}  // namespace kavelo
