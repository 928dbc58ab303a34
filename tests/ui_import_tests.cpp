// Putting edited pictures back from the window: "替换图片…" on the picture
// page and a folder imported from the browse page, each into a copy of the
// sample installation, with the archives let go and opened again around
// the write.
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <filesystem>
#include <functional>

#include "browse_page.h"
#include "file_names.h"
#include "import_dlg.h"
#include "import_writer.h"
#include "item_export.h"
#include "palette_files.h"
#include "picture_reader.h"
#include "replace_dlg.h"
#include "sample_game.h"
#include "ui_sheet_fixture.h"
#include "widgets/picture_view.h"

namespace kavelo::test {
namespace {

namespace fs = std::filesystem;
namespace pictures = ui::picture_names;
namespace replace = ui::replace_names;

// A picture twice as wide, its right half of colour index 17.
void Widen(PictureImage& image) {
    const auto w = static_cast<std::size_t>(image.info.width), h = static_cast<std::size_t>(image.info.height);
    std::vector<std::uint8_t> wide(2 * w * h, 17);
    for (std::size_t r = 0; r < h; ++r)
        std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(r * w), w,
                    wide.begin() + static_cast<std::ptrdiff_t>(2 * r * w));
    image.info.width *= 2;
    image.pixels = std::move(wide);
}

class WindowImportTest : public SheetTest {
protected:
    void SetUp() override {
        demo::WriteSampleGame(game());
        Open(Utf8FromPath(game()) + static_cast<char>(fs::path::preferred_separator));
    }
    fs::path game() const { return dir.path() / "game"; }
    fs::path edits() const {
        fs::create_directories(dir.path() / "edits");
        return dir.path() / "edits";
    }

    // Writes picture n of the edition as the save button does, changed by
    // edit; palette, when given, colours it instead of its own.
    fs::path Export(DataSet set, std::int32_t n, const std::function<void(PictureImage&)>& edit,
                    const Palette* palette = nullptr) {
        PictureImage image;
        ReadPicture(sheet->archiveTable(), set, n, image, true);
        if (edit) edit(image);
        const std::string base = PictureBaseName(Utf8FromPath(edits()) + static_cast<char>(fs::path::preferred_separator),
                                                 "KV", set, n);
        SavePictureAsPng(base, image,
                         palette != nullptr ? *palette : ChoosePalette(image.ownPalette, sheet->picturePage().globalPalette()));
        return fs::path(base + ".png");
    }
    PictureImage Read(DataSet set, std::int32_t n) {
        PictureImage image;
        ReadPicture(sheet->archiveTable(), set, n, image, true);
        return image;
    }
    // Until the window has written the import and opened its folder again.
    void FinishImport() {
        QElapsedTimer clock;
        clock.start();
        while ((sheet->writer().writing() || sheet->batches().running()) && clock.elapsed() < 20000) {
            sheet->batches().WaitUntilIdle();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        EXPECT_FALSE(sheet->writer().writing());
        DeliverPosted();
    }
    bool BackedUp() const { return !ListBackups(game()).empty(); }
    static void Press(QDialog& dialog, const char* name) {
        auto* button = dialog.findChild<QPushButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        button->click();
    }
};

// The file is checked against the picture on show and seen beside it;
// "替换" writes it, and the page shows the picture as the installation now
// holds it.
TEST_F(WindowImportTest, ReplacePictureShowsOldAndNewThenWritesIt) {
    ui::CGraphicPage& page = PicturePage();
    page.OpenAt(DataSet::Base, 3);
    DeliverPosted();
    const PictureImage before = Read(DataSet::Base, 3);
    dialogs.fileAnswer = Export(DataSet::Base, 3, Widen).string();

    // In the view's context menu too, enabled while a picture is shown.
    std::unique_ptr<QMenu> menu(page.view()->MakeContextMenu(nullptr));
    const auto entries = menu->actions();
    ASSERT_TRUE(std::any_of(entries.begin(), entries.end(),
                            [](QAction* a) { return a->text() == "替换图片…" && a->isEnabled(); }));

    dialogs.onDialog = [&](QDialog& dialog) {
        ASSERT_EQ(dialog.objectName(), replace::kDialog);
        auto* oldView = dialog.findChild<widgets::PictureView*>(replace::kOld);
        auto* newView = dialog.findChild<widgets::PictureView*>(replace::kNew);
        ASSERT_TRUE(oldView->picture() != nullptr && newView->picture() != nullptr);
        EXPECT_EQ(oldView->picture()->width(), before.info.width);
        EXPECT_EQ(newView->picture()->width(), 2 * before.info.width);
        EXPECT_EQ(TextOf(dialog, replace::kCheck), "文件的颜色都在图片的调色板中。");
        EXPECT_FALSE(At<QCheckBox>(dialog, replace::kNearest)->isEnabled());
        EXPECT_FALSE(BackedUp()) << "nothing is written before the user confirms";
        Press(dialog, "apply");
    };
    Click(page, pictures::kReplace);
    FinishImport();

    const PictureImage after = Read(DataSet::Base, 3);
    EXPECT_EQ(after.info.width, 2 * before.info.width);
    EXPECT_EQ(after.info.offsetX, before.info.offsetX);
    EXPECT_TRUE(BackedUp());
    ASSERT_TRUE(page.browser().shown().has_value());
    EXPECT_EQ(page.browser().shown()->number, 3);
    EXPECT_EQ(TextOf(page, pictures::kWidth), std::to_string(after.info.width));
    EXPECT_EQ(page.view()->StatusText().rfind("已替换图片 3; 备份: ", 0), 0u) << page.view()->StatusText();
    // The other pictures read as before.
    EXPECT_EQ(Read(DataSet::Base, 4).pixels.size(), static_cast<std::size_t>(Read(DataSet::Base, 4).info.width) *
                                                          static_cast<std::size_t>(Read(DataSet::Base, 4).info.height));
}

// A colour the palette lacks is named with its place; "替换" waits until
// the user maps it to the nearest colour, and cancelling writes nothing. A
// file that changes nothing is not offered for writing.
TEST_F(WindowImportTest, ReplaceNamesAMissingColourAndWritesNothingWhenCancelled) {
    ui::CGraphicPage& page = PicturePage();
    page.OpenAt(DataSet::Base, 3);
    DeliverPosted();
    Palette odd = ChoosePalette(Read(DataSet::Base, 3).ownPalette, page.globalPalette());
    odd.resize(256);
    const auto original = Read(DataSet::Base, 3);
    // Every pixel of index 17 in a colour found nowhere in the palette.
    odd[17] = 0x123457;
    dialogs.fileAnswer = Export(DataSet::Base, 3, Widen, &odd).string();
    bool seen = false;
    dialogs.onDialog = [&](QDialog& dialog) {
        seen = true;
        const std::string check = TextOf(dialog, replace::kCheck);
        EXPECT_NE(check.find("处的颜色 #123457 不在图片的调色板中"), std::string::npos) << check;
        EXPECT_FALSE(dialog.findChild<QPushButton*>("apply")->isEnabled());
        auto* nearest = At<QCheckBox>(dialog, replace::kNearest);
        ASSERT_TRUE(nearest->isEnabled());
        nearest->click();
        EXPECT_NE(TextOf(dialog, replace::kCheck).find("个像素换成了调色板中最接近的颜色"), std::string::npos);
        EXPECT_TRUE(dialog.findChild<QPushButton*>("apply")->isEnabled());
        // Cancelled.
    };
    Click(page, pictures::kReplace);
    FinishImport();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(BackedUp());
    EXPECT_EQ(Read(DataSet::Base, 3).info.width, original.info.width);

    dialogs.fileAnswer = Export(DataSet::Base, 3, nullptr).string();
    dialogs.onDialog = [&](QDialog& dialog) {
        EXPECT_EQ(TextOf(dialog, replace::kCheck), "文件与现在的图片相同, 不用替换。");
        EXPECT_FALSE(dialog.findChild<QPushButton*>("apply")->isEnabled());
    };
    Click(page, pictures::kReplace);
    FinishImport();
    EXPECT_FALSE(BackedUp());
}

// A folder imported onto the edition on show: checked with the progress
// window's runner, a colour the palette lacks offered to be mapped, the
// count confirmed, then written; the browse page shows the edition again,
// compared anew with what it was compared with before.
TEST_F(WindowImportTest, BrowsePageImportsAFolderAfterAskingTwice) {
    ShowTab(3);
    ui::CBrowsePage& page = sheet->browsePage();
    const fs::path old = dir.path() / "old";
    demo::WriteSampleGame(old);
    page.CompareWith(Utf8FromPath(old));
    ASSERT_TRUE(WaitUntil([&] { return page.comparison() != nullptr; }));
    EXPECT_EQ(page.comparison()->result.StatusOf(2), PictureStatus::Same);
    const PictureImage before2 = Read(DataSet::Base, 2);
    Palette odd = ChoosePalette(Read(DataSet::Base, 5).ownPalette, sheet->picturePage().globalPalette());
    odd.resize(256);
    odd[17] = 0x123457;
    Export(DataSet::Base, 2, Widen);
    Export(DataSet::Base, 5, Widen, &odd);
    Export(DataSet::Base, 7, nullptr);
    dialogs.folderAnswer = Utf8FromPath(edits());
    std::vector<std::string> questions;
    dialogs.onDialog = [&](QDialog& dialog) {
        ASSERT_EQ(dialog.objectName(), ui::import_names::kDialog);
        questions.push_back(TextOf(dialog, ui::import_names::kText));
        Press(dialog, ui::import_names::kAccept);
    };
    Click(page, ui::browse_names::kImport);
    FinishImport();

    ASSERT_EQ(questions.size(), 2u);
    EXPECT_NE(questions[0].find("KV0000005.png: x "), std::string::npos) << questions[0];
    EXPECT_EQ(questions[1].rfind("将把 2 幅图片导入", 0), 0u) << questions[1];
    EXPECT_NE(questions[1].find("另有 1 幅未改变"), std::string::npos) << questions[1];
    EXPECT_NE(questions[1].find("个像素换成了调色板中最接近的颜色"), std::string::npos) << questions[1];
    EXPECT_EQ(Read(DataSet::Base, 2).info.width, 2 * before2.info.width);
    EXPECT_EQ(Read(DataSet::Base, 5).info.width % 2, 0);
    EXPECT_EQ(TextOf(page, ui::browse_names::kSaveNote).rfind("已导入 2 幅图片; 备份: ", 0), 0u)
        << TextOf(page, ui::browse_names::kSaveNote);
    EXPECT_EQ(page.model().edition(), static_cast<int>(DataSet::Base));
    EXPECT_TRUE(dialogs.boxes.empty());
    ASSERT_TRUE(WaitUntil([&] { return page.comparison() != nullptr; }));
    EXPECT_EQ(page.comparedWith(), Utf8FromPath(old));
    EXPECT_EQ(page.comparison()->result.StatusOf(2), PictureStatus::Pixels);
    EXPECT_EQ(page.comparison()->result.StatusOf(7), PictureStatus::Same);
}

// A file whose name is not one the save button writes stops the import
// before anything is read or written, naming the file.
TEST_F(WindowImportTest, BrowsePageNamesABadFileAndWritesNothing) {
    ShowTab(3);
    ui::CBrowsePage& page = sheet->browsePage();
    Export(DataSet::Base, 2, Widen);
    fs::copy_file(edits() / "KV0000002.png", edits() / "edited copy.png");
    dialogs.folderAnswer = Utf8FromPath(edits());
    Click(page, ui::browse_names::kImport);
    FinishImport();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_NE(dialogs.boxes[0].text.find("edited copy.png"), std::string::npos) << dialogs.boxes[0].text;
    EXPECT_TRUE(dialogs.dialogNames.empty());
    EXPECT_FALSE(BackedUp());
}

}  // namespace
}  // namespace kavelo::test
