/*
 * Checks the main sheet as a whole: caption, tabs, keys, about box, resizing and closing, and then
 * the message box and the program's run. The MainSheetTest cases start with a sheet already open
 * on a complete sample game, and the fixture's fakes answer the dialogs. The last two tests use no
 * fixture and enter real modal loops that block the caller. They therefore call WhenShown first,
 * so that a timer running inside the loop can inspect the window and then hide or close it.
 */
#include "kavelo_version.h"
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <QDialogButtonBox>
#include <QPushButton>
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

TEST_F(MainSheetTest, ShowsItsCaptionAndFourTabsWithIcons) {
    EXPECT_EQ(sheet->windowTitle().toStdString(), std::string("Kavelo ") + kavelo::kPlatformName + " Version " + kavelo::kVersion + " by Orlenzak");
    QTabBar* bar = sheet->tabs()->tabBar();
    ASSERT_EQ(bar->count(), 4);
    const char* captions[] = {"設置", "圖片", "動畫", "瀏覽"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bar->tabText(i).toStdString(), captions[i]);
        EXPECT_FALSE(bar->tabIcon(i).isNull()) << i;
    }
    EXPECT_FALSE(sheet->windowIcon().isNull());
    // The settings page is shown first.
    EXPECT_EQ(sheet->activePage(), &sheet->settingsPage());
}

TEST_F(MainSheetTest, EnterRunsThePagesOwnActionAndTheWindowStaysOpen) {
    demo::WriteSampleGame(dir.path() / "other");
    const std::string other = (dir.path() / "other").string() + kPathSeparator;
    // Apply is never clicked here: Enter in the folder box alone must put the typed folder in use.
    TypeAndEnter(SettingsPage(), ui::settings_names::kFolder, other);
    EXPECT_EQ(SettingsPage().gameFolder().folder(), other);
    // Escape does not close it either.
    QTest::keyClick(At<QLineEdit>(SettingsPage(), ui::settings_names::kFolder), Qt::Key_Escape);

    ui::CGraphicPage& page = PicturePage();
    Choose(page, ui::picture_names::kDataSets, 0);
    TypeAndEnter(page, ui::picture_names::kNumber, "0");
    EXPECT_EQ(page.currentNumber(), 0);
    EXPECT_EQ(TextOf(page, ui::picture_names::kPictureNumber), "0");
    // Checked last, so it covers both Enter keys and the Escape before them.
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->activePage(), &page);
}

TEST_F(MainSheetTest, ControlTabAndControlPageKeysMoveBetweenPagesRoundTheEnds) {
    QWidget* folder = At<QLineEdit>(SettingsPage(), ui::settings_names::kFolder);
    QTest::keyClick(folder, Qt::Key_Tab, Qt::ControlModifier);
    DeliverPosted();
    EXPECT_EQ(sheet->activePage(), &sheet->picturePage());
    EXPECT_EQ(sheet->tabs()->tabBar()->currentIndex(), 1);
    // From page 0, Control+Tab went to 1; this key goes back to 0, and the next one goes from 0
    // round to 3.
    QTest::keyClick(Control(sheet->picturePage(), ui::picture_names::kNumber), Qt::Key_PageUp, Qt::ControlModifier);
    QTest::keyClick(folder, Qt::Key_PageUp, Qt::ControlModifier);
    DeliverPosted();
    // Round past the first page to the last.
    EXPECT_EQ(sheet->activePage(), &sheet->browsePage());
}

TEST_F(MainSheetTest, AboutItemInTheTabStripOpensTheAboutBox) {
    QToolButton* about = nullptr;
    for (QToolButton* button : sheet->findChildren<QToolButton*>())
        if (button->text().toStdString() == "关于 Kavelo(&A)...") about = button;
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());

    std::vector<std::string> texts;
    std::string caption;
    // The box is examined and closed inside this handler, during the click below. Its caption and
    // label texts are copied out so that they can be checked afterwards.
    dialogs.onDialog = [&](QDialog& box) {
        caption = box.windowTitle().toStdString();
        for (QLabel* label : box.findChildren<QLabel*>()) texts.push_back(label->text().toStdString());
        auto* ok = box.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        EXPECT_EQ(ok->text().toStdString(), "確定");
        ok->click();
        // Shows that the OK button is connected to accepting the box, not merely present.
        EXPECT_EQ(box.result(), QDialog::Accepted);
    };
    QTest::mouseClick(about, Qt::LeftButton);
    EXPECT_EQ(dialogs.dialogNames, std::vector<std::string>{"about"});
    EXPECT_EQ(caption, "關於 Kavelo");
    EXPECT_NE(std::find(texts.begin(), texts.end(), std::string("Kavelo ") + kavelo::kPlatformName + " Version " + kavelo::kVersion), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), std::string("For ") + kavelo::kPlatformName + "版本"), texts.end());
    // The other platform is named nowhere.
    const std::string other = std::string(kavelo::kPlatformName) == "Windows" ? "Linux" : "Windows";
    // On Windows, for example, no label may contain "Linux".
    for (const auto& text : texts) EXPECT_EQ(text.find(other), std::string::npos) << text;
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->activePage(), &sheet->settingsPage());
}

TEST_F(MainSheetTest, ResizingGivesTheSpareRoomToThePagesView) {
    ui::CGraphicPage& page = PicturePage();
    // A first resize gives a known starting size, so the differences below are exactly 1000 - 900
    // = 100 and 760 - 700 = 60.
    sheet->resize(900, 700);
    DeliverPosted();
    const QSize before = page.view()->size();
    sheet->resize(1000, 760);
    DeliverPosted();
    // Every added pixel goes to the page and from there to its view.
    EXPECT_EQ(page.view()->width() - before.width(), 100);
    EXPECT_EQ(page.view()->height() - before.height(), 60);
    // Growing by the right amount is not enough: a view placed wrongly could still stick out of
    // its page.
    EXPECT_TRUE(page.rect().contains(page.view()->geometry()));
}

TEST_F(MainSheetTest, SettingsFileThatCannotBeWrittenIsSaidWhenTheWindowCloses) {
    KAVELO_SKIP_ON_WINDOWS("under wine writing below a file that stands where its folder should be reports no failure");
    // The sheet opened by SetUp ends while its settings file can still be written, so the one box
    // expected below belongs to the second sheet.
    sheet.reset();
    // The settings file's folder is a file: nothing can be written there.
    WriteText(dir.path() / "blocked", "x");
    ini = dir.path() / "blocked" / "Kavelo.ini";
    // Open would first write the settings file itself, which cannot be done at this path.
    OpenAsIs();
    CloseAsTheTitleBarDoes(sheet.get());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, "设置文件写入失败: " + ini.string());
    // The failure is reported but does not keep the window open.
    EXPECT_FALSE(sheet->isVisible());
}

// Runs act on the event loop's rounds until it says it is done: a window
// that a modal loop shows may be there only a round or two after the loop
// starts (under wine it is). A window that never comes is a failure, and
// every window is hidden so that the loop ends.
void WhenShown(std::function<bool()> act) {
    // The timer has no parent and outlives this call, which returns before the modal loop starts;
    // it deletes itself in the handler below.
    auto* timer = new QTimer;
    timer->setInterval(10);
    // The count of rounds lives in the handler itself. At 10 ms a round, the 1000th one without
    // success gives up, after about ten seconds.
    QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act), rounds = 0]() mutable {
        const bool done = act();
        if (!done && ++rounds < 1000) return;
        if (!done) {
            ADD_FAILURE() << "the window did not come within ten seconds";
            for (QWidget* window : QApplication::topLevelWidgets()) window->hide();
        }
        // Stopped at once, because deleteLater only takes effect later and another round would
        // call act again, perhaps after the test's local variables that it refers to are gone.
        timer->stop();
        timer->deleteLater();
    });
    timer->start();
}

TEST(MessageBoxTest, IsTitledWithTheProgramsNameAsTheUserKnowsIt) {
    QString title, text;
    // Must come before MessageBox below, which does not return until the box is hidden.
    WhenShown([&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(window);
            if (box == nullptr || !box->isVisible()) continue;
            title = box->windowTitle();
            text = box->text();
            // Hidden as its button hides it: under wine the offscreen
            // platform drops the close that a button asks for.
            box->hide();
            return true;
        }
        return false;
    });
    // The real dialogs, not the fakes, since the title is set on the actual box.
    widgets::QtDialogs().MessageBox(nullptr, "Nothing was written");
    EXPECT_EQ(title.toStdString(), "Kavelo");
    EXPECT_EQ(text.toStdString(), "Nothing was written");
}

TEST(ViewerAppTest, RunsTheSheetUntilItIsClosedThenStoresTheFolderInUse) {
    TempDir dir;
    demo::WriteSampleGame(dir.path() / "game");
    const auto ini = dir.path() / "Kavelo.ini";
    // The folder lacks its separator and a second line follows; the final check expects the
    // separator added and that line gone.
    WriteText(ini, (dir.path() / "game").string() + "\r\nsecond line\r\n");
    bool sawSheet = false;
    // Closing the window from its title bar ends the program's run.
    WhenShown([&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* sheet = dynamic_cast<ui::CCtrlSheet*>(window); sheet != nullptr && sheet->isVisible()) {
                sawSheet = true;
                EXPECT_EQ(sheet->settingsPage().gameFolder().folder(), (dir.path() / "game").string() + kPathSeparator);
                // Without this close the sheet's loop would go on and InitInstance would not
                // return.
                CloseAsTheTitleBarDoes(sheet);
                return true;
            }
        }
        return false;
    });
    ui::CViewerApp app(ini);
    // The whole run of the program happens inside this call, which returns false once the window
    // has closed.
    EXPECT_FALSE(app.InitInstance());
    // Guards against a run that ended without the sheet ever being shown, in which case the checks
    // in the handler would not have been made.
    EXPECT_TRUE(sawSheet);
    const auto bytes = ReadBytes(ini);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), (dir.path() / "game").string() + kPathSeparator + "\r\n");
}

}  // namespace
}  // namespace kavelo::test
