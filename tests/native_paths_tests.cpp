// Paths in Chinese and with spaces through the settings file, the hint
// texts, `info` and every export format, and where the settings live on
// each platform.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "archive_table.h"
#include "catalogue.h"
#include "export_command.h"
#include "info_command.h"
#include "native_path.h"
#include "sample_game.h"
#include "test_support.h"

namespace kavelo {
namespace {

constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);

// Points the platform's configuration variable at a folder for one test.
class ConfigFolderOverride {
public:
    explicit ConfigFolderOverride(const std::filesystem::path& folder) {
#ifdef _WIN32
        const wchar_t* old = ::_wgetenv(kName);
        if (old != nullptr) saved_ = old, had_ = true;
        ::_wputenv_s(kName, folder.c_str());
#else
        const char* old = std::getenv(kName);
        if (old != nullptr) saved_ = old, had_ = true;
        ::setenv(kName, folder.c_str(), 1);
#endif
    }
    ~ConfigFolderOverride() {
#ifdef _WIN32
        ::_wputenv_s(kName, had_ ? saved_.c_str() : L"");
#else
        if (had_) ::setenv(kName, saved_.c_str(), 1);
        else ::unsetenv(kName);
#endif
    }

private:
#ifdef _WIN32
    static constexpr const wchar_t* kName = L"APPDATA";  // where Windows programs keep settings
    std::wstring saved_;
#else
    static constexpr const char* kName = "XDG_CONFIG_HOME";
    std::string saved_;
#endif
    bool had_ = false;
};

TEST(NativePathsTest, SettingsLiveInThePlatformsConfigFolderUnlessTheCurrentFolderHasThem) {
    test::TempDir dir;
    const auto config = dir.path() / PathFromUtf8("用户 配置");
    const auto current = dir.path() / PathFromUtf8("当前 文件夹");
    std::filesystem::create_directories(current);
    ConfigFolderOverride override(config);
    ASSERT_EQ(UserConfigFolder(), config);

    const auto place = SettingsFileLocation(current, UserConfigFolder());
    EXPECT_EQ(place, config / "kavelo" / "Kavelo.ini");
    // A game folder in Chinese with spaces goes through the file unchanged.
    ArchiveTable table;
    GameFolder game(table);
    const std::string folder = NormaliseFolder(Utf8FromPath(dir.path() / PathFromUtf8("游戏 目录")));
    game.set_folder(folder);
    std::filesystem::create_directories(place.parent_path());
    game.WriteSettings(place);
    GameFolder again(table);
    again.ReadSettings(place);
    EXPECT_EQ(again.folder(), folder);

    // Kavelo.ini beside the current folder still wins.
    test::WriteText(current / "Kavelo.ini", "C:\\game\r\n");
    EXPECT_EQ(SettingsFileLocation(current, UserConfigFolder()), current / "Kavelo.ini");
}

// Hints name the files looked for with the platform's separators only,
// whatever separators the setting was typed with.
TEST(NativePathsTest, HintTextsShowPathsWithThePlatformsSeparators) {
    test::TempDir dir;
    const std::string typed = Utf8FromPath(dir.path()) + "/游戏 目录/";
    std::filesystem::create_directories(PathFromUtf8(typed + "BIN"));
    ArchiveTable table;
    GameFolder game(table);
    game.Open(NormaliseFolder(typed));
    const auto lines = game.hints().lines(Language::English);
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        EXPECT_NE(line.find("游戏 目录"), std::string::npos) << line;
        if (kSeparator != '/') {
            EXPECT_EQ(line.find('/'), std::string::npos) << line;
        }
        EXPECT_NE(line.find(std::string("BIN") + kSeparator), std::string::npos) << line;
    }
}

// The sample game in a folder named in Chinese with spaces, read by `info`
// and exported in every format into another such folder.
TEST(NativePathsTest, InfoAndEveryExportFormatWorkInFoldersNamedInChineseWithSpaces) {
    test::TempDir dir;
    const std::string gameFolder = Utf8FromPath(dir.path() / PathFromUtf8("游戏 文件夹"));
    demo::SampleOptions sample;
    sample.scale = 1;
    demo::WriteSampleGame(PathFromUtf8(gameFolder), sample);

    std::ostringstream out;
    ASSERT_EQ(cli::RunInfo({gameFolder, true}, out), 0) << out.str();
    EXPECT_NE(out.str().find("游戏 文件夹"), std::string::npos) << out.str();

    struct Case {
        const char* format;
        bool animations;
        const char* extension;  // of the files it writes, one at least
    };
    const Case cases[] = {
        {"bmp", false, ".bmp"},   {"gif", false, ".gif"},  {"png", false, ".png"},   {"gif", true, ".gif"},
        {"bmp", true, ".bmp"},    {"apng", true, ".png"},  {"png", true, ".png"},    {"sheet", true, ".json"},
    };
    for (const Case& c : cases) {
        const std::string label = std::string(c.animations ? "animations " : "pictures ") + c.format;
        const std::string outFolder = Utf8FromPath(dir.path() / PathFromUtf8(std::string("输出 ") + c.format +
                                                                              (c.animations ? " 动画" : " 图片")));
        std::ostringstream text, problems;
        int status = 0;
        if (c.animations) {
            cli::ExportAnimationsOptions options;
            options.gameFolder = gameFolder;
            options.count = "2";
            options.action = 1;  // walking: every sample figure has it
            options.format = c.format;
            options.out = outFolder;
            options.jobs = 1;
            status = cli::RunExportAnimations(options, text, problems, false);
        } else {
            cli::ExportPicturesOptions options;
            options.gameFolder = gameFolder;
            options.count = "3";
            options.format = c.format;
            options.out = outFolder;
            options.jobs = 1;
            status = cli::RunExportPictures(options, text, problems, false);
        }
        EXPECT_EQ(status, 0) << label << ": " << problems.str();
        int written = 0;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(PathFromUtf8(outFolder), error))
            if (entry.path().extension() == c.extension && std::filesystem::file_size(entry.path()) > 0) ++written;
        EXPECT_GT(written, 0) << label << " wrote nothing into " << outFolder << ": " << text.str() << problems.str();
    }
}

}  // namespace
}  // namespace kavelo
