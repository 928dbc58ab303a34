/*
 * Checks the settings page through the real main sheet, using two game folders written to a
 * temporary directory: a complete one and one that lacks an archive and has no palettes. A test
 * writes its start-up folder into the settings file with Open, then types, clicks or chooses as a
 * user would. Typing changes only the text box; Apply makes that text the folder in use, which
 * decides the hints, the palette list, the picture page's data sets and the line written back when
 * the sheet ends.
 */
#include "palette_files.h"
#include "picture_writer.h"
#include "sample_game.h"
#include "i18n/window_language.h"
#include "ui_sheet_fixture.h"

namespace kavelo::test {
namespace {

using namespace ui::settings_names;

class SettingsPageTest : public SheetTest {
protected:
    void SetUp() override {
        demo::WriteSampleGame(dir.path() / "full");
        // Every archive but the Ex picture index: that edition stays closed,
        // the three others open.
        for (int i = 0; i < 16; ++i)
            if (i != 4) demo::WriteFile(dir.path() / "base" / demo::kSampleArchiveNames[i], {});
    }
    // Ends in the separator, so it can be compared directly with the folder in use and with the
    // settings file.
    std::string Full() const { return (dir.path() / "full").string() + kPathSeparator; }
    // Typed without its trailing separator, as a user types it.
    std::string Base() const { return (dir.path() / "base").string(); }
    // The missing file names the edition it closes.
    std::string BaseMissingEx() const {
        // Base() may use the platform's own separator while the rest is joined with slashes;
        // NativeSeparators makes the expected path uniform.
        return NativeSeparators(Base() + "/BIN/GraphicInfoEx_*.bin") + "不存在（因此未打开 龙之沙时计）";
    }
    std::vector<std::string> Hints() { return Lines(SettingsPage(), kHints); }
    void Apply() { Click(SettingsPage(), kApply); }
};

TEST_F(SettingsPageTest, StartUpResolvesTheRememberedFolderAndShowsItsHintsSorted) {
    Open(Base());
    EXPECT_EQ(TextOf(SettingsPage(), kFolder), Base() + kPathSeparator);
    // The comparison depends on order: the path starts with an ASCII character, which sorts before
    // the Chinese text of the palette hint.
    EXPECT_EQ(Hints(), (std::vector<std::string>{BaseMissingEx(), "未找到调色板文件"}));
    EXPECT_TRUE(Items(SettingsPage(), kPalettes).empty());
    EXPECT_TRUE(sheet->globalPalette().empty());
}

TEST_F(SettingsPageTest, HintsSayWhichFolderIsWantedAndWhatAMissingFileCloses) {
    std::filesystem::create_directories(dir.path() / "noBin");
    std::filesystem::create_directories(dir.path() / "emptyBin" / "BIN");
    const std::string wanted = "请选择游戏的安装目录（含有 BIN 的目录）";
    // These folders end in a plain slash on every platform, because the hints for a missing folder
    // and a missing BIN are expected to repeat the folder just as it was given.
    const std::string noBin = (dir.path() / "noBin").string() + "/";
    const std::string nowhere = (dir.path() / "nowhere").string() + "/";
    const std::string emptyBin = (dir.path() / "emptyBin").string() + "/";
    const struct {
        std::string folder;
        std::vector<std::string> hints;
        std::string english;  // the first line
    } cases[] = {
        // The first start: no folder yet, whatever the working folder holds.
        {"", {wanted}, "Choose the game's installation folder (the one holding BIN)"},
        {nowhere, {"目录 " + nowhere + " 不存在：" + wanted}, ""},
        {noBin, {noBin + " 中没有 BIN 目录：" + wanted},
         noBin + " has no BIN folder. Choose the game's installation folder (the one holding BIN)"},
        {emptyBin, {NativeSeparators(emptyBin + "BIN/GraphicInfo_*.bin") + "不存在（没有可打开的版本）", "未找到调色板文件"}, ""},
        {Base(), {BaseMissingEx(), "未找到调色板文件"}, ""},
    };
    for (const auto& c : cases) {
        // A sheet writes the settings file when it ends. Ending the old one first keeps that write
        // ahead of Open's; otherwise the old sheet would be destroyed only after the new one was
        // built, and would put its own folder back into the file.
        sheet.reset();
        Open(c.folder);
        EXPECT_EQ(Hints(), c.hints) << c.folder;
        if (c.english.empty()) continue;
        // The hints already on show must change language too, without the folder being applied
        // again.
        ui::SetWindowLanguage(Language::English);
        DeliverPosted();
        EXPECT_EQ(Hints().front(), c.english);
        // The language is not set through the sheet, so it is put back by hand for the next case,
        // which expects Chinese.
        ui::SetWindowLanguage(Language::SimplifiedChinese);
        DeliverPosted();
    }
}

TEST_F(SettingsPageTest, CompleteFolderListsThePalettesAndLoadsTheFirst) {
    Open(Full());
    EXPECT_TRUE(Hints().empty());
    EXPECT_EQ(Items(SettingsPage(), kPalettes), demo::kSamplePaletteNames);
    EXPECT_EQ(At<QComboBox>(SettingsPage(), kPalettes)->currentIndex(), 0);
    const auto day = demo::MakePaletteFile(0);
    ASSERT_EQ(sheet->globalPalette().size(), 256u);
    // The first three bytes of the palette file become entry 16, not entry 0.
    EXPECT_EQ(sheet->globalPalette()[16], PaletteEntry(day[0], day[1], day[2]));
}

TEST_F(SettingsPageTest, ApplyResolvesAChangedFolderOnlyAndTheFileKeepsTheFolderInUse) {
    Open(Full());
    Type(SettingsPage(), kFolder, Base());
    Apply();
    EXPECT_EQ(Hints(), (std::vector<std::string>{BaseMissingEx(), "未找到调色板文件"}));
    // The box keeps what was typed; the folder in use has its separator.
    EXPECT_EQ(TextOf(SettingsPage(), kFolder), Base());
    EXPECT_EQ(SettingsPage().gameFolder().folder(), Base() + kPathSeparator);

    // Applying the same folder again does nothing, even when the folder has
    // changed on disk meanwhile.
    demo::WriteSampleGame(dir.path() / "base");
    Apply();
    // The folder is complete by now, so resolving it again would have emptied the list; the old
    // hints show that it was not.
    EXPECT_EQ(Hints(), (std::vector<std::string>{BaseMissingEx(), "未找到调色板文件"}));
    // The separator shows that the file is written from the folder in use, since the box still
    // holds the text without one.
    EXPECT_EQ(CloseAndReadSettings(), Base() + kPathSeparator + "\r\n");
}

TEST_F(SettingsPageTest, FolderTypedThenPageSwitchedIsStillAppliedByApply) {
    Open(Full());
    Type(SettingsPage(), kFolder, Base());
    PicturePage();
    // The picture page is filled from the old folder before Apply, so the shorter list below can
    // only come from the page being told of the change.
    ASSERT_EQ(Items(sheet->picturePage(), ui::picture_names::kDataSets).size(), 4u);
    ShowTab(0);
    EXPECT_EQ(TextOf(SettingsPage(), kFolder), Base());
    Apply();
    EXPECT_EQ(Hints(), (std::vector<std::string>{BaseMissingEx(), "未找到调色板文件"}));
    // The viewer pages hear of it and list what the new folder offers.
    EXPECT_EQ(Items(sheet->picturePage(), ui::picture_names::kDataSets),
              (std::vector<std::string>{EditionLabels[0], EditionLabels[2], EditionLabels[3]}));
    EXPECT_EQ(CloseAndReadSettings(), Base() + kPathSeparator + "\r\n");
}

TEST_F(SettingsPageTest, FolderTypedButNeverAppliedIsNotRemembered) {
    Open(Full());
    Type(SettingsPage(), kFolder, Base());
    ShowTab(1);
    ShowTab(0);
    // Base would give two hints, so an empty list shows that leaving the page and coming back did
    // not apply the typed text.
    EXPECT_TRUE(Hints().empty());
    EXPECT_EQ(CloseAndReadSettings(), Full() + "\r\n");
}

TEST_F(SettingsPageTest, FolderChooserFillsTheBoxWithoutApplying) {
    Open(Full());
    dialogs.folderAnswer = Base();
    Click(SettingsPage(), kChooseFolder);
    ASSERT_EQ(dialogs.folderStarts, std::vector<std::string>{Full()});
    // The answer was given without a separator; the page adds it before filling the box.
    EXPECT_EQ(TextOf(SettingsPage(), kFolder), Base() + kPathSeparator);
    EXPECT_TRUE(Hints().empty());
    EXPECT_EQ(SettingsPage().gameFolder().folder(), Full());

    // With no answer, the text typed next has to survive the chooser.
    dialogs.folderAnswer.reset();  // cancelled
    Type(SettingsPage(), kFolder, "typed");
    Click(SettingsPage(), kChooseFolder);
    EXPECT_EQ(TextOf(SettingsPage(), kFolder), "typed");
}

TEST_F(SettingsPageTest, ChoosingAPaletteLoadsItAndAVanishedOneOnlyAddsAHint) {
    Open(Full());
    Choose(SettingsPage(), kPalettes, 1);
    const auto dusk = demo::MakePaletteFile(1);
    EXPECT_EQ(sheet->globalPalette()[16], PaletteEntry(dusk[0], dusk[1], dusk[2]));

    const auto night = PaletteFolder(SettingsPage().gameFolder()) / "night.cgp";
    // Removed after the list was filled, so the item can still be chosen and the failure comes
    // only on loading.
    std::filesystem::remove(night);
    Choose(SettingsPage(), kPalettes, 2);
    // A failed load leaves the previously loaded palette in place.
    EXPECT_EQ(sheet->globalPalette()[16], PaletteEntry(dusk[0], dusk[1], dusk[2]));
    ASSERT_EQ(Hints().size(), 1u);
    EXPECT_NE(Hints()[0].find("night.cgp打开失败"), std::string::npos) << Hints()[0];
}

}  // namespace
}  // namespace kavelo::test
