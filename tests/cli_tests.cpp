#include <gtest/gtest.h>

#include <sstream>

#include "info_command.h"
#include "sample_game.h"
#include "test_support.h"

namespace kavelo {
namespace {

TEST(CliInfoTest, JsonCatalogueOfTheSampleInstallation) {
    test::TempDir dir;
    demo::WriteSampleGame(dir.path());
    std::ostringstream out;
    EXPECT_EQ(cli::RunInfo({dir.path().string(), true}, out), 0);
    const std::string json = out.str();
    EXPECT_NE(json.find("\"folder\": \"" + dir.folder() + "\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"hints\": []"), std::string::npos) << json;
    EXPECT_NE(json.find("{\"dataset\": 2, \"label\": \"乐园之卵(精灵)\", \"open\": [true, true, true, true]"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"hints\": [], \"palettes\": [\"day.cgp\", \"dusk.cgp\", \"night.cgp\"], \"datasets\""),
              std::string::npos)
        << json;
    EXPECT_NE(json.find(", \"animations\": 4}"), std::string::npos) << json;
}

TEST(CliInfoTest, TextListsPalettesAndAnimationCounts) {
    test::TempDir dir;
    demo::WriteSampleGame(dir.path());
    std::filesystem::remove(dir.path() / "BIN" / "PAL" / "dusk.cgp");
    std::ostringstream out;
    cli::RunInfo({dir.path().string(), false}, out);
    EXPECT_NE(out.str().find("\npalettes: day.cgp night.cgp\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("\n  animations: 4\n"), std::string::npos) << out.str();

    // Without palettes the hint of the settings page appears too.
    std::filesystem::remove_all(dir.path() / "BIN" / "PAL");
    std::ostringstream bare;
    cli::RunInfo({dir.path().string(), true}, bare);
    EXPECT_NE(bare.str().find("\"hints\": [\"未找到调色板文件\"], \"palettes\": []"), std::string::npos) << bare.str();
}

TEST(CliInfoTest, MissingFolderReportsTheFirstSearchPath) {
    test::TempDir dir;
    std::ostringstream out;
    cli::RunInfo({(dir.path() / "nowhere").string(), false}, out);
    EXPECT_NE(out.str().find(dir.folder() + "nowhere/BIN/GraphicInfo_*.bin不存在"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("PictureIndex=no"), std::string::npos);
}

}  // namespace
}  // namespace kavelo
