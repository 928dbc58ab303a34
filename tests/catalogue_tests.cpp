/*
 * Exercises how a game folder becomes a table of open archives, against real files in temporary
 * folders. Small tables check the parts first: ending a folder with a separator, reading and
 * writing the one-line settings file, and matching names against wildcards. The fixture then joins
 * the steps: the folder is set, the patterns are built, the table takes its size from them, and
 * OpenArchives fills the table and the hints. The sixteen entries stand in four editions of four,
 * and an edition opens whole or stays closed.
 */
#include <gtest/gtest.h>

#include <iostream>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "catalogue.h"
#include "native_path.h"
#include "path_match.h"
#include "picture_writer.h"
#include "sample_game.h"
#include "test_support.h"

namespace kavelo {
namespace {

using test::TempDir;

constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);

// The platform's separator ends a folder; on Windows '/' already ends one.
TEST(NormaliseFolderTest, AppendsOneSeparatorOnlyWhereMissing) {
    const struct {
        std::string in;
        // True when a separator must be added. An empty folder stays empty, since a separator
        // alone would name the root, and "/game//" keeps both of its own.
        bool appended;
    } cases[] = {{"", false},        {"/game", true},      {"/game/", false},   {"/game//", false},
                 {" x ", true},      {std::string("C:") + kSeparator + "game" + kSeparator, false}};
    for (const auto& c : cases)
        EXPECT_EQ(NormaliseFolder(c.in), c.appended ? c.in + kSeparator : c.in) << "for '" << c.in << "'";
}

TEST(SettingsFileTest, ReadsTheFirstLineWhateverTheLineEnds) {
    const struct {
        const char* name;
        // A std::string, because the nul row must give its length: "/ga\0me\n" is 7 characters,
        // while the bare literal would stop after "/ga".
        std::string content;
        std::string folder;  // and the separator NormaliseFolder appends, when it does
        bool appended;
    } cases[] = {
        {"empty", "", "", false},
        {"crlf", "/games/cg\r\n", "/games/cg", true},
        {"lf", "/games/cg\n", "/games/cg", true},
        {"no line break", "/games/cg", "/games/cg", true},
        {"two lines", "/first/\r\n/second/\r\n", "/first/", false},
        {"doubled separator", "/games//\n", "/games//", false},
        {"nul ends the text", std::string("/ga\0me\n", 7), "/ga", true},
        {"utf-8 name", "/游戏/魔力宝贝\n", "/游戏/魔力宝贝", true},
    };
    TempDir dir;
    ArchiveTable table;
    for (const auto& c : cases) {
        test::WriteText(dir.path() / "Kavelo.ini", c.content);
        // A new GameFolder for each row, so that a folder left from the row before cannot hide a
        // failed read.
        GameFolder game(table);
        game.ReadSettings(dir.path() / "Kavelo.ini");
        EXPECT_EQ(game.folder(), c.appended ? c.folder + kSeparator : c.folder) << c.name;
    }
}

TEST(SettingsFileTest, MissingFileGivesAnEmptyFolderAndWritingKeepsOneCrLfLine) {
    TempDir dir;
    ArchiveTable table;
    GameFolder game(table);
    game.ReadSettings(dir.path() / "absent.ini");
    EXPECT_EQ(game.folder(), "");

    test::WriteText(dir.path() / "Kavelo.ini", "/first/\n/second/\n");
    game.ReadSettings(dir.path() / "Kavelo.ini");
    // Only the first line was taken in, so writing drops "/second/", and the line that came with a
    // bare LF goes out with CR LF.
    EXPECT_TRUE(game.WriteSettings(dir.path() / "Kavelo.ini"));
    const auto bytes = test::ReadBytes(dir.path() / "Kavelo.ini");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "/first/\r\n");

    // An unwritable place is said, for the caller to tell.
    EXPECT_FALSE(game.WriteSettings(dir.path() / "no-such-folder" / "Kavelo.ini"));
}

TEST(PathMatchTest, WildcardsIgnoreLetterCase) {
    // A star may stand for nothing, as in "GraphicInfo_.bin", or run past an early match: in
    // "aXXbYYbZc" the stars can take "XX" and "YYbZ". The pattern must cover the whole name, so
    // "BIN" rejects "bin2".
    const struct {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"GraphicInfo_*.bin", "GraphicInfo_20.bin", true},  {"GraphicInfo_*.bin", "graphicinfo_20.BIN", true},
        {"GraphicInfo_*.bin", "GraphicInfo_.bin", true},    {"GraphicInfo_*.bin", "GraphicInfoEx_1.bin", false},
        {"Graphic_*.bin", "GraphicInfo_1.bin", false},      {"*.cgp", "day.CGP", true},
        {"*.cgp", "day.cgp.bak", false},                    {"a*b*c", "aXXbYYbZc", true},
        {"BIN", "bin", true},                               {"BIN", "bin2", false},
    };
    for (const auto& c : cases) EXPECT_EQ(MatchesNoCase(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
}

class OpenArchivesTest : public ::testing::Test {
protected:
    void Resolve(const std::string& folder) {
        game.set_folder(NormaliseFolder(folder));
        // Patterns and table are set up on the first call only, patterns first, as their number
        // sizes the table. A second Resolve in a test therefore works on the state the first one
        // left.
        if (game.patterns().empty()) game.BuildPatternList();
        if (table.count() == 0) table.Reset(static_cast<std::uint32_t>(game.patterns().size()));
        game.OpenArchives();
    }
    std::vector<bool> OpenEntries() {
        std::vector<bool> open;
        for (std::uint32_t i = 0; i < table.count(); ++i) open.push_back(table.IsOpen(i));
        return open;
    }

    // Members are destroyed in reverse order, so dir outlives the table that may have files in it
    // open; game is built from table and must follow it.
    TempDir dir;
    ArchiveTable table;
    GameFolder game{table};
};

TEST_F(OpenArchivesTest, CompleteInstallationOpensAllSixteenSilently) {
    demo::WriteSampleGame(dir.path());
    Resolve(dir.path().string());
    EXPECT_TRUE(game.hints().lines().empty());
    EXPECT_EQ(OpenEntries(), std::vector<bool>(16, true));
}

TEST_F(OpenArchivesTest, EachMissingArchiveClosesItsOwnEditionOnly) {
    demo::WriteSampleGame(dir.path());
    // The same game and table serve all sixteen passes, so a pass also shows that the hint of the
    // pass before is gone and its edition open again.
    for (std::uint32_t gone = 0; gone < 16; ++gone) {
        const auto path = dir.path() / demo::kSampleArchiveNames[gone];
        const auto kept = path.string() + ".kept";
        std::filesystem::rename(path, kept);
        Resolve(dir.path().string());
        std::filesystem::rename(kept, path);

        const std::string pattern = kArchivePatterns[gone];
        EXPECT_EQ(game.hints().lines(), std::vector<std::string>{NativeSeparators(dir.folder() + "BIN/" + pattern) + "不存在"})
            << "without entry " << gone;
        std::vector<bool> expected(16, true);
        // Integer division finds the edition's first entry: for gone = 6, 6 / 4 * 4 is 4, so
        // entries 4 to 7 are expected closed.
        std::fill_n(expected.begin() + (gone / 4) * 4, 4, false);
        EXPECT_EQ(OpenEntries(), expected) << "without entry " << gone;
    }
}

TEST_F(OpenArchivesTest, EveryMissingFileHasItsOwnLine) {
    // The base edition whole, V3 without its animation files, nothing else.
    for (int i : {0, 1, 2, 3, 8, 9}) demo::WriteFile(dir.path() / demo::kSampleArchiveNames[i], {});
    Resolve(dir.path().string());
    const std::string bin = NativeSeparators(dir.folder() + "BIN/");
    // Ten files are missing and each has its line, sorted by text rather than by table entry,
    // which puts the names under PUK2 last.
    EXPECT_EQ(game.hints().lines(), (std::vector<std::string>{
                                        bin + "AnimeEx_*.bin不存在", bin + "AnimeInfoEx_*.bin不存在",
                                        bin + "AnimeInfoV3_*.bin不存在", bin + "AnimeV3_*.bin不存在",
                                        bin + "GraphicEx_*.bin不存在", bin + "GraphicInfoEx_*.bin不存在",
                                        bin + NativeSeparators("PUK2/AnimeInfo_PUK2_*.bin不存在"),
                                        bin + NativeSeparators("PUK2/Anime_PUK2_*.bin不存在"),
                                        bin + NativeSeparators("PUK2/GraphicInfo_PUK2_*.bin不存在"),
                                        bin + NativeSeparators("PUK2/Graphic_PUK2_*.bin不存在"),
                                    }));
    // Entries 8 and 9 exist but 10 and 11 do not, so V3 stays closed. The base files are empty,
    // which does not keep them from opening.
    std::vector<bool> expected(16, false);
    std::fill_n(expected.begin(), 4, true);
    EXPECT_EQ(OpenEntries(), expected);
}

TEST_F(OpenArchivesTest, LaterPassClosesWhatAnEarlierFolderOpened) {
    demo::WriteSampleGame(dir.path() / "full");
    for (int i = 0; i < 4; ++i) demo::WriteFile(dir.path() / "base" / demo::kSampleArchiveNames[i], {});
    Resolve((dir.path() / "full").string());
    ASSERT_EQ(OpenEntries(), std::vector<bool>(16, true));
    // Entries 4 to 15 are still open from the first pass, so this one has to close them, not
    // merely leave them alone.
    Resolve((dir.path() / "base").string());
    std::vector<bool> expected(16, false);
    std::fill_n(expected.begin(), 4, true);
    EXPECT_EQ(OpenEntries(), expected);
}

TEST_F(OpenArchivesTest, EmptyFolderSearchesTheCurrentDirectory) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    Resolve("");
    // The current directory belongs to the whole process, so it is put back before the checks and
    // before dir is removed.
    std::filesystem::current_path(previous);
    // Nothing is there at all, yet a single line is expected, for entry 0; with the base edition
    // whole, every missing file had its own.
    EXPECT_EQ(game.hints().lines(), std::vector<std::string>{NativeSeparators("BIN/GraphicInfo_*.bin不存在")});
    EXPECT_EQ(OpenEntries(), std::vector<bool>(16, false));
}

TEST_F(OpenArchivesTest, LetterCaseIsIgnoredAndTheFirstNameInByteOrderWins) {
    demo::WriteSampleGame(dir.path());
    // The sample folder's BIN stands as "BIN"; rename it and PUK2 to other cases.
    std::filesystem::rename(dir.path() / "BIN", dir.path() / "bin");
    std::filesystem::rename(dir.path() / "bin" / "Puk2", dir.path() / "bin" / "puk2");
    // Two more matches for the base picture index: "GraphicInfo_20.bin" sorts
    // before "graphicinfo_0.bin" and "graphicInfo_9.bin" ('G' < 'g').
    demo::WriteFile(dir.path() / "bin" / "graphicinfo_0.bin", {1});
    // The extra files are 1 and 2 bytes long, so the length of entry 0 tells which match was
    // opened.
    demo::WriteFile(dir.path() / "bin" / "graphicInfo_9.bin", {1, 2});
    Resolve(dir.path().string());
    EXPECT_TRUE(game.hints().lines().empty());
    EXPECT_EQ(OpenEntries(), std::vector<bool>(16, true));
    const auto expected = std::filesystem::file_size(dir.path() / "bin" / "GraphicInfo_20.bin");
    EXPECT_EQ(table.entry(0).Length(), expected);
}

#ifdef _WIN32
// A file another program holds open without sharing it, as the game may.
HANDLE lockedFile = INVALID_HANDLE_VALUE;
#endif

TEST_F(OpenArchivesTest, MatchThatCannotBeOpenedIsReportedWithItsFullPath) {
    const auto blocked = dir.path() / "BIN" / "GraphicEx_5.bin";
    const struct {
        const char* name;
        bool byPermissions;  // the superuser reads a file whatever its permissions say
        // Puts something at the path that matches the pattern but cannot be opened. As a plain
        // function pointer it takes only lambdas without captures, so the Windows handle is kept
        // in lockedFile.
        void (*make)(const std::filesystem::path&);
    } cases[] = {
        {"a folder", false, [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }},
#ifdef _WIN32
        {"a file another program holds locked", false,
         [](const std::filesystem::path& p) {
             demo::WriteFile(p, {1, 2, 3, 4});
             // A share mode of 0 refuses other opens while the handle lives, so it is closed only
             // after Resolve has run.
             lockedFile = ::CreateFileW(p.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
         }},
#else
        {"a link to itself", false,
         [](const std::filesystem::path& p) { std::filesystem::create_symlink(p.filename(), p); }},
        {"a file nobody may read", true,
         [](const std::filesystem::path& p) {
             demo::WriteFile(p, {1, 2, 3, 4});
             std::filesystem::permissions(p, std::filesystem::perms::none);
         }},
#endif
    };
    for (const auto& c : cases) {
#ifndef _WIN32
        if (c.byPermissions && ::geteuid() == 0) {
            std::cout << "case '" << c.name << "' not run: the superuser reads it anyway\n";
            continue;
        }
#endif
        demo::WriteSampleGame(dir.path());
        // Without the sample file of entry 5, blocked is the match left for that pattern.
        std::filesystem::remove(dir.path() / demo::kSampleArchiveNames[5]);
        c.make(blocked);
        Resolve(dir.path().string());
        EXPECT_EQ(game.hints().lines(), std::vector<std::string>{"打开" + blocked.string() + "失败"}) << c.name;
        std::vector<bool> expected(16, true);
        std::fill_n(expected.begin() + 4, 4, false);
        EXPECT_EQ(OpenEntries(), expected) << c.name;
#ifdef _WIN32
        if (lockedFile != INVALID_HANDLE_VALUE) ::CloseHandle(lockedFile);
        lockedFile = INVALID_HANDLE_VALUE;
#endif
        // permissions follows links and so fails on the link to itself; taking the error code
        // keeps that from throwing. The path must then be free for the next row.
        std::error_code ignored;
        std::filesystem::permissions(blocked, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        std::filesystem::remove(blocked);
    }
}

TEST(HintLogTest, KeepsLinesSortedNotInArrivalOrder) {
    HintLog log;
    log.Add(ArchiveMessage::ArchiveMissing, {"b"});
    log.Add(ArchiveMessage::NoPaletteFiles);
    log.Add(ArchiveMessage::ArchiveMissing, {"a"});
    log.Add(ArchiveMessage::ArchiveMissing, {"b"});
    // In UTF-8 a Chinese character starts with a higher byte than an ASCII letter, so the palette
    // line comes last; in English it comes first, as 'N' is below 'a'. Repeated lines are kept.
    EXPECT_EQ(log.lines(Language::SimplifiedChinese),
              (std::vector<std::string>{"a不存在", "b不存在", "b不存在", "未找到调色板文件"}));
    // The same lines follow a change of language, sorted anew.
    EXPECT_EQ(log.lines(Language::English), (std::vector<std::string>{"No palette file found", "a does not exist",
                                                                       "b does not exist", "b does not exist"}));
    log.Clear();
    EXPECT_TRUE(log.lines().empty());
}

TEST(ArchiveTableTest, ResetZeroKeepsTheTable) {
    ArchiveTable table;
    table.Reset(16);
    EXPECT_EQ(table.count(), 16u);
    table.Reset(0);
    EXPECT_EQ(table.count(), 16u);
    EXPECT_FALSE(table.IsOpen(DataSet::Puk2, ArchiveKind::AnimationData));
    // An index past the 16 entries counts as closed rather than as an error.
    EXPECT_FALSE(table.IsOpen(99));
}

}  // namespace
}  // namespace kavelo
