#include "kavelo_version.h"
#include <QLabel>
#include <QApplication>
#include <QTimer>
#include <QToolButton>

#include "sample_game.h"
#include "ui_sheet_fixture.h"
#include "viewer_app.h"

namespace kavelo::test {
namespace {

class MainSheetTest : public SheetTest {
protected:
    void SetUp() override {
        demo::WriteSampleGame(dir.path());
        Open(dir.folder());
    }
};

TEST_F(MainSheetTest, ShowsItsCaptionFourTabsAndNoButtonsOfItsOwn) {
    EXPECT_EQ(sheet->windowTitle().toStdString(), std::string("Kavelo Linux Version ") + kavelo::kVersion + " by Orlenzak");
    QTabBar* bar = sheet->GetTabControl()->bar();
    ASSERT_EQ(bar->count(), 4);
    const char* captions[] = {"設置", "圖片", "動畫", "瀏覽"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bar->tabText(i).toStdString(), captions[i]);
        EXPECT_FALSE(bar->tabIcon(i).isNull()) << i;
    }
    EXPECT_FALSE(sheet->windowIcon().isNull());
    // The settings page is shown first.
    EXPECT_EQ(sheet->GetActivePage(), &sheet->settingsPage());
    // OK and Cancel exist hidden, Cancel disabled; no Apply, no Help.
    for (QPushButton* button : sheet->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        EXPECT_FALSE(button->isVisible()) << button->text().toStdString();
    ASSERT_NE(sheet->GetDlgItem(platform::kIdCancel), nullptr);
    EXPECT_FALSE(sheet->GetDlgItem(platform::kIdCancel)->isEnabled());
}

TEST_F(MainSheetTest, EnterRunsTheActivePagesOkAndTheSheetStaysOpen) {
    demo::WriteSampleGame(dir.path() / "other");
    const std::string other = (dir.path() / "other").string() + "/";
    TypeAndEnter(SettingsPage(), ui::settings_ids::kFolder, other);
    EXPECT_EQ(SettingsPage().gameFolder().folder(), other);
    // Escape does not close it either.
    QTest::keyClick(SettingsPage().GetDlgItem(ui::settings_ids::kFolder), Qt::Key_Escape);

    ui::CGraphicPage& page = PicturePage();
    Choose(page, ui::picture_ids::kDataSets, 0);
    TypeAndEnter(page, ui::picture_ids::kNumber, "0");
    EXPECT_EQ(page.currentNumber(), 0);
    EXPECT_EQ(TextOf(page, ui::picture_ids::kPictureNumber), "0");
    EXPECT_FALSE(sheet->ended());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->GetActivePage(), &page);
}

TEST_F(MainSheetTest, ControlTabMovesBetweenPagesAsTheTabsDo) {
    QWidget* folder = SettingsPage().GetDlgItem(ui::settings_ids::kFolder);
    QTest::keyClick(folder, Qt::Key_Tab, Qt::ControlModifier);
    DeliverPosted();
    EXPECT_EQ(sheet->GetActivePage(), &sheet->picturePage());
    EXPECT_EQ(sheet->GetTabControl()->bar()->currentIndex(), 1);
    QTest::keyClick(sheet->picturePage().GetDlgItem(ui::picture_ids::kNumber), Qt::Key_PageUp, Qt::ControlModifier);
    QTest::keyClick(folder, Qt::Key_PageUp, Qt::ControlModifier);
    DeliverPosted();
    // Round past the first page to the last.
    EXPECT_EQ(sheet->GetActivePage(), &sheet->browsePage());
}

TEST_F(MainSheetTest, AboutItemInTheTabStripOpensTheAboutBox) {
    QToolButton* about = nullptr;
    for (QToolButton* button : sheet->findChildren<QToolButton*>())
        if (button->text().toStdString() == "关于 Kavelo(&A)...") about = button;
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());

    std::vector<std::string> texts;
    std::string caption;
    dialogs.onModal = [&](platform::Dialog& box) {
        caption = box.windowTitle().toStdString();
        for (QLabel* label : box.findChildren<QLabel*>()) texts.push_back(label->text().toStdString());
        Click(box, platform::kIdOk);
        EXPECT_TRUE(box.ended());
        EXPECT_EQ(box.result(), platform::kIdOk);
    };
    QTest::mouseClick(about, Qt::LeftButton);
    EXPECT_EQ(dialogs.modalTemplates, std::vector<int>{ui::kAboutDialog});
    EXPECT_EQ(caption, "關於 Kavelo");
    EXPECT_NE(std::find(texts.begin(), texts.end(), std::string("Kavelo Linux Version ") + kavelo::kVersion), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "For Linux版本"), texts.end());
    for (const auto& text : texts) EXPECT_EQ(text.find("Windows"), std::string::npos) << text;
    EXPECT_FALSE(sheet->ended());
    EXPECT_EQ(sheet->GetActivePage(), &sheet->settingsPage());
}

TEST_F(MainSheetTest, ResizingKeepsTheTabsInsideAndStretchesThePageShown) {
    sheet->resize(900, 700);
    DeliverPosted();
    EXPECT_EQ(sheet->GetTabControl()->geometry(), QRect(10, 10, 880, 680));
    const QRect settings = sheet->settingsPage().geometry();
    EXPECT_EQ(settings.right() + 1, 900 - 15);
    EXPECT_EQ(settings.bottom() + 1, 700 - 15);

    // A page shown after the resize takes the same place, and its drawing
    // frame follows the page's size.
    ui::CGraphicPage& page = PicturePage();
    EXPECT_EQ(page.geometry(), settings);
    EXPECT_EQ(page.frameRect().right, page.width() - 10);
    EXPECT_EQ(page.frameRect().bottom, page.height() - 10);
    sheet->resize(1000, 720);
    DeliverPosted();
    EXPECT_EQ(page.geometry().right() + 1, 1000 - 15);
    EXPECT_EQ(page.frameRect().right, page.width() - 10);
}

TEST(ViewerAppTest, RunsTheSheetUntilItIsClosedThenStoresTheFolderInUse) {
    TempDir dir;
    demo::WriteSampleGame(dir.path() / "game");
    const auto ini = dir.path() / "Kavelo.ini";
    WriteText(ini, (dir.path() / "game").string() + "\r\nsecond line\r\n");
    bool sawSheet = false;
    // Closing the window from its title bar ends the program's run.
    QTimer::singleShot(0, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* sheet = dynamic_cast<ui::CCtrlSheet*>(window); sheet != nullptr && sheet->isVisible()) {
                sawSheet = true;
                EXPECT_EQ(sheet->settingsPage().gameFolder().folder(), (dir.path() / "game").string() + "/");
                sheet->close();
            }
        }
    });
    ui::CViewerApp app(ini);
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(sawSheet);
    const auto bytes = ReadBytes(ini);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), (dir.path() / "game").string() + "/\r\n");
}

}  // namespace
}  // namespace kavelo::test
