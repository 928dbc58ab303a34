/*
 * Checks how palette files become 256-entry palettes, how a folder of them is listed, and how a
 * palette is widened to a full colour table. The fixture gives each test its own temporary game
 * folder, into which raw bytes are written before LoadPalette or ListPalettes reads them through a
 * GameFolder. Both fill a palette passed by reference, and problems show in the return value and
 * in the game's hints. ListPalettes also loads the first palette it finds, so calling it changes
 * the palette passed in.
 */
#include <gtest/gtest.h>

#include "palette_files.h"
#include "picture_writer.h"
#include "sample_game.h"
#include "test_support.h"

namespace kavelo {
namespace {

using test::Bytes;
using test::TempDir;

class PaletteFilesTest : public ::testing::Test {
protected:
    PaletteFilesTest() : game(table) { game.set_folder(dir.folder()); }

    // The bytes need not form a valid palette, and the folder is relative to the game folder, so
    // tests can vary its letter case. No test creates that folder first; the write has to.
    void WritePalette(const std::string& name, const std::vector<std::uint8_t>& bytes,
                      const std::string& folder = "BIN/PAL") {
        demo::WriteFile(dir.path() / folder / name, bytes);
    }

    // Declaration order matters: game is constructed from table, and destruction runs in reverse,
    // so game goes before table and the folder goes last.
    TempDir dir;
    ArchiveTable table;
    GameFolder game;
};

// The 32 fixed colours frame the palette: slots 0 to 15 are entries 0 to 15, and slots 16 to 31
// are entries 240 to 255, hence 240 - 224 = 16. The size is asserted before anything is indexed.
void ExpectFixedColours(const Palette& palette) {
    ASSERT_EQ(palette.size(), 256u);
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(palette[i], kFixedColours[i]) << "entry " << i;
    for (std::size_t i = 240; i < 256; ++i) EXPECT_EQ(palette[i], kFixedColours[i - 224]) << "entry " << i;
}

TEST(FixedColoursTest, HoldRedGreenBlueAsTheColourTableLaysThemOut) {
    // A few entries of the table, written as 0xRRGGBB.
    const struct {
        // A slot indexes kFixedColours, not the palette: slot 16 is palette entry 240. Uneven
        // colours reveal swapped channels, as 0xFF5F00 would turn into 0x005FFF.
        std::size_t slot;
        std::uint32_t rgb;
    } cases[] = {{0, 0x000000}, {1, 0x800000}, {4, 0x000080}, {9, 0xA6CAF0}, {11, 0xFF5F00},
                 {14, 0x50D2FF}, {16, 0xF5C396}, {22, 0xFFFBF0}, {23, 0xA0A0A4}, {25, 0xFF0000},
                 {28, 0x0000FF}, {31, 0xFFFFFF}};
    for (const auto& c : cases) EXPECT_EQ(kFixedColours[c.slot], c.rgb) << "slot " << c.slot;
}

TEST_F(PaletteFilesTest, FileColoursFillEntries16To239AndShortFilesLeaveBlack) {
    // Entry n takes the three bytes at (n - 16) * 3, blue first. Entry 239 starts at 223 * 3 =
    // 669, and its bytes 01 02 03 give 0x030201.
    std::vector<std::uint8_t> exact(kPaletteFileBytes, 0x11);
    exact[0] = 0x00, exact[1] = 0x00, exact[2] = 0xFF;           // entry 16: pure red
    exact[669] = 0x01, exact[670] = 0x02, exact[671] = 0x03;     // entry 239
    std::vector<std::uint8_t> longer = exact;
    // Surplus bytes are ignored, so this file must load exactly like the one before it.
    longer.resize(2000, 0xEE);

    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::uint32_t entry16, entry17, entry18, entry239;
    } cases[] = {
        {"exact.cgp", exact, 0xFF0000, 0x111111, 0x111111, 0x030201},
        {"longer.cgp", longer, 0xFF0000, 0x111111, 0x111111, 0x030201},
        // Two whole colours and one stray byte: the third colour stays black.
        {"short.cgp", Bytes({0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70}), 0x302010, 0x605040, 0, 0},
        {"empty.cgp", {}, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        WritePalette(c.name, c.bytes);
        // A new palette for each case, so black entries must come from the loader and not from an
        // earlier file.
        Palette global;
        ASSERT_TRUE(LoadPalette(game, c.name, global)) << c.name;
        ExpectFixedColours(global);
        EXPECT_EQ(global[16], c.entry16) << c.name;
        EXPECT_EQ(global[17], c.entry17) << c.name;
        EXPECT_EQ(global[18], c.entry18) << c.name;
        EXPECT_EQ(global[239], c.entry239) << c.name;
    }
    // Short and empty files count as loaded and leave no hint.
    EXPECT_TRUE(game.hints().lines().empty());
}

TEST_F(PaletteFilesTest, FileBytesNeverReachTheFixedEntries) {
    // A file of 768 bytes, as if it meant to cover all 256 entries.
    WritePalette("full.cgp", std::vector<std::uint8_t>(768, 0x77));
    Palette global;
    ASSERT_TRUE(LoadPalette(game, "full.cgp", global));
    // Entry 240 would begin at byte (240 - 16) * 3 = 672, which this file does have, so 0x77 would
    // show there if the loader read on.
    ExpectFixedColours(global);
}

TEST_F(PaletteFilesTest, ListsSortedNamesIgnoringLetterCaseAndLoadsTheFirst) {
    // The folders and extensions differ in case from BIN\PAL\*.cgp, as on an
    // installation copied from Windows.
    WritePalette("night.cgp", demo::MakePaletteFile(2), "bin/Pal");
    WritePalette("Dusk.CGP", demo::MakePaletteFile(1), "bin/Pal");
    WritePalette("day.cgp", demo::MakePaletteFile(0), "bin/Pal");
    WritePalette("notes.txt", {1, 2, 3}, "bin/Pal");
    WritePalette("inner.bin", {1}, "bin/Pal/folder.cgp");  // a directory named like a palette

    Palette global;
    // Letter case is ignored when matching folders and extensions, but not when sorting: D (0x44)
    // comes before d (0x64), so Dusk.CGP leads day.cgp.
    EXPECT_EQ(ListPalettes(game, global), (std::vector<std::string>{"Dusk.CGP", "day.cgp", "night.cgp"}));
    Palette dusk;
    ASSERT_TRUE(LoadPalette(game, "Dusk.CGP", dusk));
    EXPECT_EQ(global, dusk);
    EXPECT_TRUE(game.hints().lines().empty());

    // The user picks another palette; the next listing loads the first again.
    ASSERT_TRUE(LoadPalette(game, "night.cgp", global));
    EXPECT_NE(global, dusk);
    // Called for its effect on the palette alone; the user's choice is replaced although the
    // folder has not changed.
    ListPalettes(game, global);
    EXPECT_EQ(global, dusk);
}

TEST_F(PaletteFilesTest, FolderWithoutTrailingSeparatorNamesTheSameFolder) {
    WritePalette("day.cgp", demo::MakePaletteFile(0));
    game.set_folder(dir.path().string());
    EXPECT_EQ(PaletteFolder(game), dir.path() / "BIN" / "PAL");
    Palette global;
    EXPECT_EQ(ListPalettes(game, global), std::vector<std::string>{"day.cgp"});
    EXPECT_EQ(global.size(), 256u);
}

TEST_F(PaletteFilesTest, NoPaletteFileLeavesTheGlobalPaletteAsItWas) {
    // Three entries are a size no successful load gives, so even a partial overwrite would be
    // noticed.
    const Palette before = {1, 2, 3};
    // The first pass has no palette folder at all, the second has one without a palette; both must
    // give the same hint.
    for (const bool makeFolder : {false, true}) {
        if (makeFolder) WritePalette("readme.txt", {1});
        // Both passes share one game, so a hint from the first could otherwise still be listed in
        // the second.
        game.hints().Clear();
        Palette global = before;
        EXPECT_TRUE(ListPalettes(game, global).empty());
        EXPECT_EQ(global, before);
        EXPECT_EQ(game.hints().lines(), std::vector<std::string>{"未找到调色板文件"});
    }
}

TEST_F(PaletteFilesTest, UnopenableFileReportsItsFullPath) {
    // With this file present the folder exists, and only the requested name is missing.
    WritePalette("day.cgp", demo::MakePaletteFile(0));
    const Palette before = {7};
    Palette global = before;
    EXPECT_FALSE(LoadPalette(game, "gone.cgp", global));
    EXPECT_EQ(global, before);
    EXPECT_EQ(game.hints().lines(), std::vector<std::string>{NativeSeparators(dir.folder() + "BIN/PAL/gone.cgp") + "打开失败"});
}

TEST(FullColourTableTest, TakesAtMost256EntriesAndFillsBlack) {
    const auto shortTable = FullColourTable(Palette{0x123456, 0xABCDEF});
    EXPECT_EQ(shortTable[0], 0x123456u);
    EXPECT_EQ(shortTable[1], 0xABCDEFu);
    EXPECT_EQ(shortTable[2], 0u);
    EXPECT_EQ(shortTable[255], 0u);

    Palette longer(300);
    // Each entry holds its own index, so 255 in the last place shows that entries 256 to 299 were
    // dropped from the end.
    for (std::size_t i = 0; i < longer.size(); ++i) longer[i] = static_cast<std::uint32_t>(i);
    const auto longTable = FullColourTable(longer);
    EXPECT_EQ(longTable[255], 255u);

    EXPECT_EQ(FullColourTable({}), (std::array<std::uint32_t, 256>{}));
}

}  // namespace
}  // namespace kavelo
