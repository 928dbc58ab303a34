// Browsing as in an image viewer: keys and wheel on the picture page,
// playback control, names and the list of records on the animation page,
// the window that remembers, and folders dropped on it.
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QDragEnterEvent>
#include <QDir>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <variant>

#include "ui_anim_fixture.h"
#include "widgets/colour_scheme.h"
#include "widgets/picture_view.h"
#include "window_memory.h"

namespace kavelo::test {
namespace {

namespace pictures = ui::picture_names;
namespace animations = ui::animation_names;

// A key pressed while target has the focus.
void Press(QWidget* target, int key, bool autoRepeat = false) {
    // The events go straight to target through sendEvent, which returns once they are handled.
    // Work that a key merely posts, such as a load, therefore waits until the caller runs
    // DeliverPosted, and a test can look at the page in between.
    target->setFocus();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(target, &press);
    // The release carries the same autoRepeat flag as the press, so a held key arrives as flagged
    // pairs.
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(target, &release);
}

// Turns the wheel over the middle of target. The angle is in Qt's unit, where 120 is one notch; a
// negative angle turns towards the user, which steps forward on the picture page. The pixel delta
// is left null, so a receiver has the angle alone to go by.
void Wheel(QWidget* target, int angle) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

// Adds to the animation fixture what browsing tests share: reading the loaded picture, choosing a
// palette by name and dropping a folder.
class BrowsingTest : public AnimSheetTest {
protected:
    // Asks the page's browser what is loaded instead of reading the number field. The two differ
    // between a key press and the load it posted, and tests check both. Gives -1 when no picture
    // is shown.
    int ShownPicture() {
        const auto shown = sheet->picturePage().browser().shown();
        return shown ? shown->number : -1;
    }
    // Chooses a global palette on the settings page by its name.
    void ChooseSettingsPalette(const std::string& name) {
        // Choose takes a position, so the name is looked up in the list as it stands now.
        ui::CConfigPage& settings = sheet->settingsPage();
        const auto names = Items(settings, ui::settings_names::kPalettes);
        const auto found = std::find(names.begin(), names.end(), name);
        // A failed ASSERT leaves this helper alone and the calling test runs on. It still has to
        // stop here, because a name that was not found would give an index one past the last
        // entry.
        ASSERT_NE(found, names.end()) << name;
        Choose(settings, ui::settings_names::kPalettes, static_cast<int>(found - names.begin()));
    }
    // Drags a folder over the window and drops it there.
    bool Drop(const std::filesystem::path& folder) {
        // Both events keep a pointer to this object, so it has to stay alive until the drop has
        // been handled.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder.string()))});
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(sheet.get(), &enter);
        // A drag refused on entry gets no drop, as on a real desktop. The false result is how a
        // test sees the refusal.
        if (!enter.isAccepted()) return false;
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(sheet.get(), &drop);
        // Applying the folder posts further work; after this call the pages can be checked.
        DeliverPosted();
        return true;
    }
};

// Walks one table of steps over the Base edition, sending keys to the view, a list and a button in
// turn. The final part shows that the number field keeps such keys to itself.
TEST_F(BrowsingTest, PicturePageStepsWithKeysAndWheelWhereverTheFocusIsButInTextFields) {
    demo::WriteSampleGame(dir.path());
    Open(dir.folder());
    ui::CGraphicPage& page = PicturePage();
    Choose(page, pictures::kDataSets, 0);
    ASSERT_EQ(ShownPicture(), 0);
    // Picture numbers start at 0, so the highest is one below the count.
    const int last = PictureCount(sheet->archiveTable(), DataSet::Base) - 1;
    QWidget* view = page.view()->viewport();
    QWidget* list = Control(page, pictures::kDataSets);
    QWidget* save = Control(page, pictures::kSave);

    // Each row starts on the picture where the row before ended. Page Up on 0 wraps to the last
    // picture, and Right on the last wraps to 0. The wheel adds up parts of a notch: -240 goes
    // from 1 to 3, 120 back to 2, the first -60 stays on 2 and the second completes a notch and
    // reaches 3.
    const struct {
        QWidget* target;
        int key;  // 0: the wheel
        int angle;
        int shown;
    } steps[] = {
        {view, Qt::Key_Right, 0, 1},      {view, Qt::Key_Down, 0, 2},   {list, Qt::Key_PageDown, 0, 3},
        {save, Qt::Key_Left, 0, 2},       {view, Qt::Key_Up, 0, 1},     {view, Qt::Key_PageUp, 0, 0},
        {view, Qt::Key_PageUp, 0, last},  {list, Qt::Key_Right, 0, 0},  {view, Qt::Key_End, 0, last},
        {view, Qt::Key_Home, 0, 0},       {view, 0, -120, 1},           {view, 0, -240, 3},
        {view, 0, 120, 2},                {view, 0, -60, 2},            {view, 0, -60, 3},
    };
    for (const auto& s : steps) {
        if (s.key != 0)
            Press(s.target, s.key);
        else
            Wheel(s.target, s.angle);
        // The number field shows the step at once, before the load runs.
        EXPECT_EQ(TextOf(page, pictures::kNumber), std::to_string(s.shown)) << s.key << " " << s.angle;
        // The load runs here, so the browser's picture is compared after this call and not before.
        DeliverPosted();
        EXPECT_EQ(ShownPicture(), s.shown) << s.key << " " << s.angle;
    }
    // Stepping and wrapping are ordinary moves, which must not raise a message box.
    EXPECT_TRUE(dialogs.boxes.empty());
    // The edition list kept its choice: the keys never reached it.
    EXPECT_EQ(At<QComboBox>(page, pictures::kDataSets)->currentIndex(), 0);

    // Inside the number field the keys edit the text.
    QWidget* number = Control(page, pictures::kNumber);
    // The table ended on picture 3. Had the page taken these keys, Home would have gone to 0 and
    // Right on to 1, so a picture still at 3 shows that the field kept them.
    Press(number, Qt::Key_Home);
    Press(number, Qt::Key_Right);
    DeliverPosted();
    EXPECT_EQ(ShownPicture(), 3);
}

// Covers zoom, copy and Ctrl+G, sent from lists, buttons and check boxes as well as from the
// number field, where plain characters must stay text.
TEST_F(BrowsingTest, ViewKeysWorkAnywhereOnThePageButInTextFieldsAndCtrlGSelectsTheNumber) {
    demo::WriteSampleGame(dir.path());
    Open(dir.folder());
    ui::CGraphicPage& page = PicturePage();
    widgets::PictureView& view = *page.view();
    // A known start for the table: plus gives 3, Shift with plus 4, minus 3 again, 0 the picture's
    // own size and F the fitted view. The two keys typed into the number field must then leave it
    // fitted.
    view.SetZoom(2);
    QWidget* list = Control(page, pictures::kDataSets);
    QWidget* save = Control(page, pictures::kSave);
    QWidget* transparent = Control(page, pictures::kTransparent);
    QWidget* number = EditOf(page, pictures::kNumber);
    // Differs from Press in taking modifiers and in running the posted work before it returns.
    const auto press = [](QWidget* target, int key, Qt::KeyboardModifiers modifiers = {}) {
        target->setFocus();
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
        DeliverPosted();
    };
    const struct {
        QWidget* target;
        int key;
        Qt::KeyboardModifiers modifiers;
        double scale;  // 0: fitted
    } steps[] = {
        {list, Qt::Key_Plus, {}, 3},   {save, Qt::Key_Plus, Qt::ShiftModifier, 4}, {transparent, Qt::Key_Minus, {}, 3},
        {list, Qt::Key_0, {}, 1},      {save, Qt::Key_F, {}, 0},                    {number, Qt::Key_Plus, {}, 0},
        {number, Qt::Key_0, {}, 0},  // typed into the field
    };
    for (const auto& s : steps) {
        press(s.target, s.key, s.modifiers);
        EXPECT_EQ(view.fitting(), s.scale == 0) << s.target->objectName().toStdString() << " " << s.key;
        // A fitted scale depends on the size of the view, so a number is compared for the fixed
        // zooms alone.
        if (s.scale != 0) {
            EXPECT_EQ(view.scale(), s.scale) << s.target->objectName().toStdString() << " " << s.key;
        }
    }
    // Emptied first, so that an image left by an earlier copy cannot satisfy the check. The view
    // is fitted at this point, yet the copy must have the picture's own size.
    QApplication::clipboard()->clear();
    press(save, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(view.picture()->width(), view.picture()->height()));

    // Ctrl+G selects the number's text, also when the field has the focus.
    auto* edit = EditOf(page, pictures::kNumber);
    edit->setText("123");
    // Puts the cursor inside the text with nothing selected, so the selection found afterwards
    // comes from Ctrl+G.
    edit->setCursorPosition(1);
    press(edit, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(edit->selectedText().toStdString(), "123");
    // Drops the first selection; otherwise the second check would pass without the key doing
    // anything.
    edit->deselect();
    press(save, Qt::Key_G, Qt::ControlModifier);
    // (Only an active window gives the focus; under wine the offscreen
    // window is never activated.)
    if (page.window()->isActiveWindow()) {
        EXPECT_TRUE(edit->hasFocus());
    }
    // Checked whether or not the window is active: the selection does not depend on the focus
    // being granted.
    EXPECT_EQ(edit->selectedText().toStdString(), "123");
    // The field is wide enough for every digit it takes.
    edit->setText("2147483647");
    EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(edit->text()));
}

// Checks that zooming holds a point of the picture still, under the pointer for the wheel and at
// the centre for a key, and that Shift turns the wheel into sideways scrolling.
TEST_F(BrowsingTest, CtrlWheelZoomsAroundThePointerAndShiftWheelScrollsSideways) {
    demo::WriteSampleGame(dir.path());
    Open(dir.folder());
    ui::CGraphicPage& page = PicturePage();
    widgets::PictureView& view = *page.view();
    // Large enough that the picture overflows the view both ways. The two asserts below make sure
    // of it, since a point can be held in place by scrolling only where there is room to scroll.
    view.SetZoom(12);
    DeliverPosted();
    QWidget* port = view.viewport();
    ASSERT_GT(view.area()->horizontalScrollBar()->maximum(), 0);
    ASSERT_GT(view.area()->verticalScrollBar()->maximum(), 0);
    // The picture's pixel under a point of the viewport, in 1/100 pixel.
    const auto under = [&](QPoint at) {
        // Distance from the picture's origin divided by the zoom. A point 60 screen pixels right
        // of the origin gives 60 * 100 / 12 = 500 at zoom 12, which is picture pixel 5.00. At zoom
        // 13 the same picture point lies 65 screen pixels from the origin.
        const QPoint origin = view.PictureOrigin();
        return QPoint(static_cast<int>((at.x() - origin.x()) * 100 / view.scale()),
                      static_cast<int>((at.y() - origin.y()) * 100 / view.scale()));
    };
    // Away from the centre, so that holding the pointer's place is a different result from holding
    // the centre's.
    const QPoint pointer(port->width() / 4, port->height() / 3);
    const QPoint before = under(pointer);
    QWheelEvent zoom(pointer, port->mapToGlobal(pointer), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(port, &zoom);
    EXPECT_EQ(view.scale(), 13);
    // Scrolling moves by whole screen pixels. One of them is 100 / 12, about 8 hundredths of a
    // picture pixel, at zoom 12, and one more is allowed for rounding: 9 in all.
    EXPECT_NEAR(under(pointer).x(), before.x(), 100 / 12 + 1);
    EXPECT_NEAR(under(pointer).y(), before.y(), 100 / 12 + 1);
    // A key keeps what was at the centre.
    const QPoint centre(port->width() / 2, port->height() / 2);
    // Measured at zoom 13, after the wheel has moved the picture, so the key is judged by its own
    // step back to 12.
    const QPoint middle = under(centre);
    port->setFocus();
    QTest::keyClick(port, Qt::Key_Minus);
    EXPECT_EQ(view.scale(), 12);
    EXPECT_NEAR(under(centre).x(), middle.x(), 100 / 12 + 1);
    EXPECT_NEAR(under(centre).y(), middle.y(), 100 / 12 + 1);

    // Shift+wheel scrolls sideways and steps no picture.
    const int shown = ShownPicture();
    // Both positions are kept: the horizontal one must grow and the vertical one must stay exactly
    // as it was.
    const int left = view.area()->horizontalScrollBar()->value(), top = view.area()->verticalScrollBar()->value();
    QWheelEvent sideways(centre, port->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::ShiftModifier,
                         Qt::NoScrollPhase, false);
    QApplication::sendEvent(port, &sideways);
    DeliverPosted();
    EXPECT_GT(view.area()->horizontalScrollBar()->value(), left);
    EXPECT_EQ(view.area()->verticalScrollBar()->value(), top);
    EXPECT_EQ(ShownPicture(), shown);
}

// Repeated steps must merge into one load, or a held key would queue work faster than it can be
// shown.
TEST_F(BrowsingTest, HeldKeyShowsEveryNumberButLoadsOnlyTheLastOne) {
    demo::WriteSampleGame(dir.path());
    Open(dir.folder());
    ui::CGraphicPage& page = PicturePage();
    Choose(page, pictures::kDataSets, 0);
    // Five steps from picture 0 reach number 5, which needs six pictures; with fewer the number
    // would wrap.
    ASSERT_GE(PictureCount(sheet->archiveTable(), DataSet::Base), 6);
    // The counter runs on from the loads made while opening, so the test compares the difference.
    const int before = page.loadsRun();
    // Five repeats arrive before the first load could run.
    for (int i = 0; i < 5; ++i) Press(page.view()->viewport(), Qt::Key_Right, i > 0);
    // Read before DeliverPosted: the field has followed all five presses while the load is still
    // waiting.
    EXPECT_EQ(TextOf(page, pictures::kNumber), "5");
    DeliverPosted();
    EXPECT_EQ(page.loadsRun() - before, 1);
    EXPECT_EQ(ShownPicture(), 5);
}

// The browsing helpers on the small game, whose few records have known directions, actions and
// frames.
class AnimBrowsingTest : public BrowsingTest {
protected:
    // The files must be written before Open reads the folder. Choosing the Base edition already
    // starts its first animation, so tests begin with a page that is playing.
    ui::CAnimPage& OpenSmallGame() {
        WriteSmallGame(dir.path(), SmallAnimations());
        Open(dir.folder());
        ui::CAnimPage& page = AnimationPage();
        Choose(page, animations::kDataSets, 0);
        return page;
    }
};

// Goes through pause, single steps by key and by button, and double speed. Stepping must not start
// playback again, and a new speed must not alter the sequence's own interval.
TEST_F(AnimBrowsingTest, SpaceCommaAndPeriodPauseAndStepAndTheSpeedLeavesTheTimingAlone) {
    ui::CAnimPage& page = OpenSmallGame();
    Ask(0, 0, 0);
    ASSERT_EQ(page.frameIndex(), 0);
    QWidget* view = page.view()->viewport();
    // Frames and pictures are counted from 1 here, while frameIndex starts at 0. The sequence has
    // 4 frames but 3 pictures, because its first two frames share one.
    EXPECT_EQ(page.statusText(), "帧 1/4 · 图 1/3 · 0/800毫秒 · 1×");

    Press(view, Qt::Key_Space);
    EXPECT_FALSE(page.ticking());
    // The button names what a click would do next, so it offers to play while playback is paused.
    EXPECT_EQ(TextOf(page, animations::kPlayPause), "播放");
    // Rows follow on from each other. Stepping wraps both ways over the four frames: back from 0
    // gives 3, and forward from 3 gives 0.
    const struct {
        int key;  // or a button
        const char* button;
        int frame;
    } steps[] = {{Qt::Key_Period, nullptr, 1}, {Qt::Key_Period, nullptr, 2}, {Qt::Key_Comma, nullptr, 1},
                 {0, animations::kStepBack, 0}, {0, animations::kStepBack, 3}, {0, animations::kStepForward, 0}};
    for (const auto& s : steps) {
        if (s.key != 0)
            Press(view, s.key);
        else
            Click(page, s.button);
        EXPECT_EQ(page.frameIndex(), s.frame) << s.key << " " << (s.button != nullptr ? s.button : "");
        EXPECT_FALSE(page.ticking());
    }
    // The steps ended on frame 0, so the text matches the one at the start except for the paused
    // mark.
    EXPECT_EQ(page.statusText(), "帧 1/4 · 图 1/3 · 0/800毫秒 · 1× · 已暂停");
    Click(page, animations::kPlayPause);
    EXPECT_TRUE(page.ticking());
    EXPECT_EQ(TextOf(page, animations::kPlayPause), "暂停");

    // 2×: the status says so, the sequence keeps its own interval (what the
    // export writes), and the ticks come twice as often, a frame each.
    Choose(page, animations::kSpeed, 3);
    // The player holds 2× as 8. The sequence stays at 800 / 4 = 200 ms a frame, while the timer
    // runs at 100 ms.
    EXPECT_EQ(page.player().speed(), 8);
    EXPECT_EQ(page.playbackInterval(), 200u);
    EXPECT_EQ(page.player().TimerInterval(), 100u);
    EXPECT_NE(page.statusText().find("2×"), std::string::npos) << page.statusText();
    // Ticks are called by hand, so the test does not have to wait for the timer; one tick moves
    // one frame even at double speed.
    page.Tick();
    EXPECT_EQ(page.frameIndex(), 1);
    page.Tick();
    EXPECT_EQ(page.frameIndex(), 2);
}

// Sends the stepping keys to the edition list and follows number, direction and action together,
// through steps that play and steps that fail.
TEST_F(AnimBrowsingTest, ArrowAndPageKeysStepThroughWhatTheRecordHasWithNamesAndFailuresSaid) {
    ui::CAnimPage& page = OpenSmallGame();
    Ask(0, 0, 0);
    QWidget* list = Control(page, animations::kDataSets);
    EXPECT_EQ(TextOf(page, animations::kDirectionName), "↑ 北");
    EXPECT_EQ(Items(page, animations::kActionChoice), (std::vector<std::string>{"0 站立", "1 走路", "5 攻击"}));

    // Record 0 has directions 0 to 3, with actions 0, 1 and 5 in direction 0,
    // 25 in 1, 0 (without frames) in 2 and 0 in 3; records 1 and 2 direction
    // 0 and action 0 only. The keys step through what the record has.
    const struct {
        // Each row continues from the one before. After Page Down reaches action 1, Down enters
        // direction 1, which lacks action 1, so 25 is chosen. Up then returns to direction 0,
        // which lacks 25, and opens on action 0. A failed step keeps its place too, so the next
        // key goes on from there.
        int key;
        int number, direction, action;
        bool plays;
        const char* directionName;
    } steps[] = {
        {Qt::Key_PageDown, 0, 0, 1, true, "↑ 北"},
        {Qt::Key_Down, 0, 1, 25, true, "↗ 东北"},  // direction 1 has action 25 only
        {Qt::Key_Up, 0, 0, 0, true, "↑ 北"},
        {Qt::Key_PageUp, 0, 0, 5, true, "↑ 北"},  // wraps to its highest action
        {Qt::Key_PageUp, 0, 0, 1, true, "↑ 北"},
        {Qt::Key_PageDown, 0, 0, 5, true, "↑ 北"},  // not 2, which it lacks
        {Qt::Key_PageDown, 0, 0, 0, true, "↑ 北"},
        {Qt::Key_Left, 2, 0, 0, false, "↑ 北"},  // wraps; its picture is missing
        {Qt::Key_Left, 1, 0, 0, true, "↑ 北"},
        {Qt::Key_Right, 2, 0, 0, false, "↑ 北"},
        {Qt::Key_Right, 0, 0, 0, true, "↑ 北"},
        {Qt::Key_Down, 0, 1, 25, true, "↗ 东北"},
        {Qt::Key_Down, 0, 2, 0, false, "→ 东"},  // a sequence without frames
        {Qt::Key_Down, 0, 3, 0, true, "↘ 东南"},
        {Qt::Key_Right, 1, 0, 0, true, "↑ 北"},  // record 1 lacks direction 3
        {Qt::Key_Left, 0, 0, 0, true, "↑ 北"},
    };
    for (const auto& s : steps) {
        Press(list, s.key);
        // The step's load is posted; fields, status and frame are settled once this returns.
        DeliverPosted();
        const std::string what = std::to_string(s.key);
        EXPECT_EQ(TextOf(page, animations::kNumber), std::to_string(s.number)) << what;
        EXPECT_EQ(TextOf(page, animations::kDirection), std::to_string(s.direction)) << what;
        EXPECT_EQ(TextOf(page, animations::kAction), std::to_string(s.action)) << what;
        EXPECT_EQ(page.frameIndex() != -1, s.plays) << what;
        EXPECT_EQ(TextOf(page, animations::kDirectionName), s.directionName) << what;
        // The selectors checked above still show what was asked for, while picture, frame count
        // and cycle are emptied.
        if (!s.plays) {
            // Nothing of the sequence before stays on screen.
            EXPECT_FALSE(page.view()->HasPicture()) << what;
            EXPECT_EQ(TextOf(page, animations::kFrameCount), "") << what;
            EXPECT_EQ(TextOf(page, animations::kCycle), "") << what;
            // The status line must give a reason for the failure instead of a frame position.
            EXPECT_EQ(page.statusText().find("帧 "), std::string::npos) << what;
            EXPECT_FALSE(page.statusText().empty()) << what;
        }
    }
    // The edition list was never changed by the keys.
    EXPECT_EQ(At<QComboBox>(page, animations::kDataSets)->currentIndex(), 0);

    // The missing pair in the user's words.
    Ask(0, 1, 1);
    // Typed values are taken as they are, unlike a key step, which looks for a pair the record
    // has. That is how a missing pair can be asked for at all.
    EXPECT_EQ(page.statusText(), "动画 0 没有方向 ↗ 东北 的动作 1（走路）");
    // The choices belong to the direction asked for, even though the load failed. Action 25 has no
    // name, so its number stands in the name's place as well.
    EXPECT_EQ(Items(page, animations::kActionChoice), (std::vector<std::string>{"25 25"}));
    // Choosing from the names loads that action.
    Choose(page, animations::kActionChoice, 0);
    EXPECT_EQ(page.currentAction(), 25);
    EXPECT_EQ(page.frameIndex(), 0);
}

// Checks the text of a row, a click on a row and the filter, in that order, on the small game's
// three records.
TEST_F(AnimBrowsingTest, RecordListNamesTheActionsFiltersAndOpensTheChosenRecord) {
    ui::CAnimPage& page = OpenSmallGame();
    // The list has to be complete before Poll, and Poll has to run before the rows are counted;
    // otherwise the model could still be short of records.
    page.recordList().WaitUntilComplete();
    ui::AnimationListView* view = page.recordListView();
    view->Poll();
    QAbstractItemModel* model = view->model();
    ASSERT_EQ(model->rowCount(), 3);
    // The row gathers the actions of all the record's directions without repeats: 0, 1 and 5 from
    // direction 0, and 25 from direction 1. Action 0 occurs in three directions but is listed
    // once.
    EXPECT_EQ(model->index(0, 0).data().toString().toStdString(), "0  站立 走路 攻击 25");

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model->index(1, 0)).center());
    DeliverPosted();
    // The page's current number counts in the archive, where Base animations start at 2375, so
    // record 1 is 2376. The number field counts within the edition and shows 1.
    EXPECT_EQ(page.currentNumber(), 2376);
    EXPECT_EQ(TextOf(page, animations::kNumber), "1");

    // Setting the text is enough, without Enter. Only record 0 has this action, and its row keeps
    // its full text with its own number.
    At<QLineEdit>(page, animations::kListFilter)->setText(QString::fromStdString("走路"));
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->index(0, 0).data().toString().toStdString(), "0  站立 走路 攻击 25");
}

// Changes page, edition, picture, zoom, background and size in one window, closes it, and expects
// a second window to come up the same.
TEST_F(BrowsingTest, WindowReopensOnItsPageEditionPictureZoomBackgroundAndSize) {
    // The test program's own configuration folder, never the user's.
    const QString conf = ui::OpenWindowSettings()->fileName();

    demo::WriteSampleGame(dir.path());
    WriteText(ini, dir.folder() + "\r\n");
    // Starts a window without launch options. The last argument turns on the remembering that this
    // test is about.
    const auto start = [&] {
        sheet = std::make_unique<ui::CCtrlSheet>(ini, std::nullopt, true);
        sheet->show();
        DeliverPosted();
    };
    start();
    ui::CGraphicPage& page = PicturePage();
    Choose(page, pictures::kDataSets, 1);
    Press(page.view()->viewport(), Qt::Key_End);
    DeliverPosted();
    const int last = ShownPicture();
    // Picture 0 is what a fresh window would show, so the remembered number has to be another one.
    ASSERT_GT(last, 0);
    page.view()->SetZoom(3);
    Click(page, pictures::kTransparent);
    sheet->resize(sheet->width() + 120, sheet->height() + 80);
    // Taken from the window and not from the sum, since the window may limit the size it was asked
    // for.
    const QSize size = sheet->size();
    // Closed first and then destroyed, so the next window has to get its state from what was
    // stored.
    CloseAsTheTitleBarDoes(sheet.get());
    sheet.reset();
    EXPECT_TRUE(std::filesystem::exists(conf.toStdString()));

    start();
    EXPECT_EQ(sheet->activeIndex(), 1);
    ui::CGraphicPage& again = sheet->picturePage();
    EXPECT_EQ(again.currentDataSet(), 1);
    EXPECT_EQ(ShownPicture(), last);
    EXPECT_EQ(TextOf(again, pictures::kNumber), std::to_string(last));
    EXPECT_EQ(again.view()->scale(), 3);
    // The one click above switched the transparency off, and that must have been kept.
    EXPECT_FALSE(again.transparentBackground());
    EXPECT_EQ(sheet->size(), size);
    // The game folder of the last run is among the recent ones.
    EXPECT_EQ(sheet->settingsPage().recentFolders(), (std::vector<std::string>{dir.folder()}));
    sheet.reset();
}

// Runs of the window that remember, each on a settings file of its own
// (as when started from different folders) and the test's configuration
// folder, never the user's.
class MemoryTest : public BrowsingTest {
protected:
    // setPath works for the whole process, so it is set again for each test's own folder. Both
    // formats are redirected, and the assert stops the test if the settings would still open
    // anywhere else.
    void SetUp() override {
        const QString config = QString::fromStdString(Utf8FromPath(dir.path() / "config"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
        // Qt gives file names with forward slashes, so the expected folder is brought to the same
        // form.
        ASSERT_TRUE(ui::OpenWindowSettings()->fileName().startsWith(QDir::fromNativeSeparators(config)));
    }
    // A run from a folder whose settings file names folder (none when empty).
    void Run(const std::string& settingsFolder, std::vector<std::string> arguments = {}) {
        // The old window has to be gone before its settings file is rewritten for the next run.
        sheet.reset();
        WriteText(ini, settingsFolder.empty() ? std::string() : settingsFolder + "\r\n");
        auto parsed = viewer::ParseLaunchOptions(arguments);
        // Bad arguments end this helper before std::get, which would throw if the variant held the
        // other type.
        ASSERT_TRUE(std::holds_alternative<viewer::LaunchOptions>(parsed));
        sheet = std::make_unique<ui::CCtrlSheet>(ini, std::get<viewer::LaunchOptions>(parsed), true);
        sheet->show();
        DeliverPosted();
    }
    // Ends a run as a user would; the tests look at stored values or start the next run after it.
    void Close() {
        CloseAsTheTitleBarDoes(sheet.get());
        sheet.reset();
    }
    // Opens the settings anew for each call, so that it reads them apart from the window's own
    // objects.
    static QVariant Stored(const char* key) { return ui::OpenWindowSettings()->value(key); }
};

// Sets something different from the start on all four pages, then makes two more runs: one that
// compares everything and changes one value, and one that is given an edition alone.
TEST_F(MemoryTest, EveryPageShowsAgainWhatItShowedAndRunsKeepWhatTheyDidNotChange) {
    demo::WriteSampleGame(dir.path() / "game");
    const std::string game = (dir.path() / "game").string() + "/";
    Run(game);
    ui::CGraphicPage& pictures = PicturePage();
    Choose(pictures, pictures::kDataSets, 1);
    TypeAndEnter(pictures, pictures::kNumber, "5");
    pictures.view()->SetZoom(3);
    Click(pictures, pictures::kTransparent);
    ui::CAnimPage& animations = sheet->animationPage();
    ShowTab(2);
    Choose(animations, animations::kDataSets, 2);
    Press(animations.view()->viewport(), Qt::Key_Right);
    DeliverPosted();
    // currentNumber counts in the archive, so the edition's first record is subtracted to get the
    // number within it.
    const int record = animations.currentNumber() - RecordBase(DataSet::V3);
    ASSERT_EQ(record, 1);
    Press(animations.view()->viewport(), Qt::Key_PageDown);
    DeliverPosted();
    // The pair depends on what the sample's record holds, so it is read here and compared later
    // instead of being written into the test.
    const int direction = animations.currentDirection(), action = animations.currentAction();
    ASSERT_GE(animations.frameIndex(), 0);
    Click(animations, animations::kBlackBackground);
    Choose(animations, animations::kSpeed, 3);
    ShowTab(3);
    ui::CBrowsePage& browse = sheet->browsePage();
    Choose(browse, "editions", 3);
    SetText(browse, "filter", "width>=64");
    // Applies the text at once, so that the size read next is that of the filtered list.
    browse.ApplyFilter();
    const std::int32_t listed = browse.model().size();
    // The clicks below need cells 1 to 3, counted from 0, so the list must hold at least four
    // records.
    ASSERT_GT(listed, 3);
    browse.grid()->SetThumbSize(128);
    widgets::ThumbnailGrid* grid = browse.grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1).center());
    // Shift extends the selection from cell 1 to cell 3, which makes three records.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, grid->CellRect(3).center());
    ASSERT_EQ(browse.model().selectedCount(), 3);
    const std::vector<std::int32_t> selected = browse.model().Selected();
    ShowTab(1);
    ShowTab(0);
    ChooseSettingsPalette("night.cgp");
    ShowTab(3);
    Close();

    // A run that shows only the settings page: every page shows what it
    // showed, unasked.
    Run(game, {"--page", "settings"});
    // The browse page was on display at the close, so page 0 here comes from the argument: a page
    // that is asked for goes before the remembered one.
    EXPECT_EQ(sheet->activeIndex(), 0);
    EXPECT_EQ(sheet->settingsPage().paletteName(), "night.cgp");
    EXPECT_EQ(sheet->picturePage().currentDataSet(), 1);
    EXPECT_EQ(sheet->picturePage().currentNumber(), 5);
    EXPECT_EQ(sheet->picturePage().view()->scale(), 3);
    EXPECT_FALSE(sheet->picturePage().transparentBackground());
    EXPECT_EQ(sheet->animationPage().currentDataSet(), 2);
    EXPECT_EQ(sheet->animationPage().currentNumber() - RecordBase(DataSet::V3), record);
    EXPECT_EQ(sheet->animationPage().currentDirection(), direction);
    EXPECT_EQ(sheet->animationPage().currentAction(), action);
    EXPECT_TRUE(sheet->animationPage().blackBackground());
    EXPECT_EQ(sheet->animationPage().player().speed(), 8);
    EXPECT_EQ(sheet->browsePage().model().edition(), 3);
    EXPECT_EQ(sheet->browsePage().model().appliedFilterText(), "width>=64");
    // The selection is compared as record numbers, which means it returns under the same edition
    // and filter.
    EXPECT_EQ(sheet->browsePage().model().Selected(), selected);
    EXPECT_EQ(sheet->browsePage().grid()->thumbSize(), 128);
    // Meanwhile another window changes the transparency; this run changes
    // only the black background, which is all it writes.
    ui::OpenWindowSettings()->setValue("pictures/transparent", true);
    // This run began with the transparency off. If closing wrote back all values, the true stored
    // just before would be lost; the first check after Close looks for exactly that.
    sheet->animationPage().SetBlackBackground(false);
    Close();
    EXPECT_TRUE(Stored("pictures/transparent").toBool());
    EXPECT_FALSE(Stored("animations/blackBackground").toBool());
    EXPECT_EQ(Stored("window/page").toInt(), 0);

    // An edition alone opens the page shown last (the browse page before
    // the settings page was asked for here), on that edition.
    ui::OpenWindowSettings()->setValue("window/page", 3);
    Run(game, {"--dataset", "0"});
    EXPECT_EQ(sheet->activeIndex(), 3);
    // The browse page remembered edition 3; the one named on the command line replaces it.
    EXPECT_EQ(sheet->browsePage().model().edition(), 0);
    Close();
}

// Three runs in a row: a folder from the command line, then none named at all, then another folder
// in the settings file.
TEST_F(MemoryTest, TheFolderUsedLastIsOpenedWhereNoneIsNamedAndAnotherFoldersNumbersAreDroppedSilently) {
    demo::WriteSampleGame(dir.path() / "big");
    demo::SampleOptions small;
    small.scale = 2;
    demo::WriteSampleGame(dir.path() / "other", small);
    const std::string big = (dir.path() / "big").string() + "/";
    const std::string other = (dir.path() / "other").string() + "/";
    // A run on a folder of the command line ends on a picture the other
    // folder does not have.
    Run("", {big, "--page", "pictures", "--dataset", "0"});
    const int last = PictureCount(sheet->archiveTable(), DataSet::Base) - 1;
    Press(sheet->picturePage().view()->viewport(), Qt::Key_End);
    DeliverPosted();
    ASSERT_EQ(sheet->picturePage().currentNumber(), last);
    Close();

    // From a folder without a settings file of its own: the folder used last.
    Run("");
    // This run's settings file is empty and it has no arguments, so the folder can only come from
    // what the window remembered.
    EXPECT_EQ(sheet->settingsPage().gameFolder().folder(), big);
    EXPECT_EQ(sheet->activeIndex(), 1);
    EXPECT_EQ(sheet->picturePage().currentNumber(), last);
    Close();

    // A settings file naming another folder wins; the numbers of the
    // folder used last are dropped without a word.
    Run(other);
    EXPECT_EQ(sheet->settingsPage().gameFolder().folder(), other);
    EXPECT_EQ(sheet->activeIndex(), 1);
    EXPECT_EQ(sheet->picturePage().currentDataSet(), 0);
    // The remembered number is past the end of this folder's pictures, so the page starts on its
    // first one, without a message box.
    EXPECT_EQ(sheet->picturePage().currentNumber(), 0);
    EXPECT_TRUE(sheet->picturePage().view()->HasPicture());
    EXPECT_TRUE(dialogs.boxes.empty());
    Close();
}

// The colours chosen in a picture view's menu recolour the whole window at
// once and are the next run's; "as the desktop" returns to the platform's
// own style and palette.
TEST_F(MemoryTest, ColourSchemeChosenInTheMenuRecoloursTheWindowAndIsKept) {
    demo::WriteSampleGame(dir.path() / "game");
    const std::string game = (dir.path() / "game").string() + "/";
    // Read before the first run, since the scheme changes the style and palette of the whole
    // application.
    const QString platformStyle = QApplication::style()->name();
    const QPalette platformPalette = QApplication::palette();
    // The platform has to start out light, or the later checks for dark would hold without any
    // choice being made.
    ASSERT_FALSE(widgets::IsDark(platformPalette));
    // Builds the context menu without opening it and triggers an entry directly. The menu has no
    // parent, so the unique_ptr has to delete it. Entry 0 follows the desktop and entry 2 is dark.
    const auto choose = [&](int entry) {
        std::unique_ptr<QMenu> menu(PicturePage().view()->MakeContextMenu(nullptr));
        auto* schemes = menu->findChild<QMenu*>("colourScheme");
        ASSERT_NE(schemes, nullptr);
        ASSERT_EQ(schemes->actions().size(), 3);
        schemes->actions()[entry]->trigger();
        DeliverPosted();
    };
    Run(game);
    choose(2);  // dark
    EXPECT_TRUE(widgets::IsDark(QApplication::palette()));
    EXPECT_TRUE(widgets::IsDark(PicturePage().palette()));
    EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");
    EXPECT_EQ(Stored(ui::kColourSchemeKey).toString(), "dark");
    Close();

    Run(game);
    EXPECT_TRUE(widgets::IsDark(QApplication::palette()));
    std::unique_ptr<QMenu> menu(PicturePage().view()->MakeContextMenu(nullptr));
    // The palette belongs to the application and not to one window, so the menu's check mark is
    // looked at as well.
    EXPECT_TRUE(menu->findChild<QMenu*>("colourScheme")->actions()[2]->isChecked());
    // Also brings the application back to the style and palette that later tests in the same
    // process start with.
    choose(0);  // as the desktop
    EXPECT_FALSE(widgets::IsDark(QApplication::palette()));
    EXPECT_EQ(QApplication::style()->name(), platformStyle);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), platformPalette.color(QPalette::Window));
    EXPECT_EQ(Stored(ui::kColourSchemeKey).toString(), "system");
}

// Uses one palette in folder a and another in folder b, then goes back to a through the recent
// list in a later run.
TEST_F(MemoryTest, RecentFolderKeepsThePaletteItWasUsedWith) {
    demo::WriteSampleGame(dir.path() / "a");
    demo::WriteSampleGame(dir.path() / "b");
    const std::string a = (dir.path() / "a").string() + "/", b = (dir.path() / "b").string() + "/";
    Run(a);
    ChooseSettingsPalette("dusk.cgp");
    sheet->OpenDroppedFolder(b);
    DeliverPosted();
    // Folder b has no palette of its own yet, and the one chosen for a must not carry over to it.
    EXPECT_EQ(sheet->settingsPage().paletteName(), "day.cgp");
    ChooseSettingsPalette("night.cgp");
    Close();

    Run(b);
    EXPECT_EQ(sheet->settingsPage().paletteName(), "night.cgp");
    ui::CConfigPage& settings = sheet->settingsPage();
    ASSERT_EQ(Items(settings, ui::settings_names::kRecentFolders), (std::vector<std::string>{b, a}));
    // The folder used last comes first in the list, so a is at position 1.
    Choose(settings, ui::settings_names::kRecentFolders, 1);
    EXPECT_EQ(settings.gameFolder().folder(), a);
    EXPECT_EQ(settings.paletteName(), "dusk.cgp");
    Close();
}

// A folder named on the command line from the folder Kavelo was started in
// is the same folder, with the same palette, in a run started elsewhere.
TEST_F(MemoryTest, FolderNamedFromTheCurrentFolderIsRememberedFromTheRoot) {
    demo::WriteSampleGame(dir.path() / "games" / "a");
    // Remembers the current folder when it is created, before the change below, and returns to it
    // when the test ends, also when a failed assert ends it early. The current folder is shared by
    // the whole process.
    struct CurrentFolder {
        std::filesystem::path started = std::filesystem::current_path();
        ~CurrentFolder() { std::filesystem::current_path(started); }
    } restore;
    std::filesystem::current_path(dir.path() / "games");
    Run("", {"a"});
    // Back to the old folder before the checks: a path still relative to "games" would no longer
    // lead to the game from here.
    std::filesystem::current_path(restore.started);
    const std::string a = sheet->settingsPage().gameFolder().folder();
    // From the root, so that from the test's own folder it is still the game.
    const std::filesystem::path shown = PathFromUtf8(a);
    EXPECT_TRUE(shown.has_root_directory()) << a;
    // The folder ends in a separator, which makes its own filename empty. The parent of "games/a/"
    // is "games/a", whose filename is "a".
    EXPECT_EQ(shown.parent_path().filename(), "a") << a;
    EXPECT_TRUE(std::filesystem::exists(shown / "BIN" / "GraphicInfo_20.bin")) << a;
    ChooseSettingsPalette("dusk.cgp");
    Close();

    Run("");
    ui::CConfigPage& settings = sheet->settingsPage();
    EXPECT_EQ(settings.gameFolder().folder(), a);
    EXPECT_EQ(settings.paletteName(), "dusk.cgp");
    // One entry: both runs count as the same folder.
    EXPECT_EQ(Items(settings, ui::settings_names::kRecentFolders), (std::vector<std::string>{a}));
    Close();
}

TEST_F(BrowsingTest, AfterAFolderIsAppliedEveryPageChoosesItsFirstEdition) {
    // The first edition on offer is not always Base.
    demo::WriteSampleGame(dir.path() / "game");
    // Without this file the Base edition is not on offer, so the first entry of the lists stands
    // for edition 1.
    std::filesystem::remove(dir.path() / "game" / "BIN/GraphicInfo_20.bin");
    Open((dir.path() / "nowhere").string());
    // With a folder that does not exist no edition is open, which the page reports as -1.
    EXPECT_EQ(sheet->picturePage().currentDataSet(), -1);
    ASSERT_TRUE(Drop(dir.path() / "game"));
    EXPECT_EQ(sheet->picturePage().currentDataSet(), 1);
    EXPECT_TRUE(sheet->picturePage().view()->HasPicture());
    EXPECT_EQ(sheet->animationPage().currentDataSet(), 1);
    // Playback may already have moved on, so any frame from 0 up will do.
    EXPECT_GE(sheet->animationPage().frameIndex(), 0);
    EXPECT_EQ(sheet->browsePage().model().edition(), 1);
    EXPECT_GT(sheet->browsePage().model().size(), 0);
    // The three pages give their edition lists the same object name. Position 0 goes with edition
    // 1 here, because the list leaves out editions that are not open.
    for (QWidget* page : {static_cast<QWidget*>(&sheet->picturePage()), static_cast<QWidget*>(&sheet->animationPage()),
                          static_cast<QWidget*>(&sheet->browsePage())})
        EXPECT_EQ(At<QComboBox>(*page, "editions")->currentIndex(), 0);
}

// Drops a file, a game folder and an empty folder in turn, then returns to the game through the
// recent list.
TEST_F(BrowsingTest, DroppedFolderIsChosenAndAppliedAndOneWithoutAGameShowsTheHints) {
    demo::WriteSampleGame(dir.path() / "game");
    std::filesystem::create_directories(dir.path() / "empty");
    Open((dir.path() / "nowhere").string());
    ui::CGraphicPage& page = PicturePage();
    EXPECT_TRUE(Items(page, pictures::kDataSets).empty());

    // A file is no folder: refused.
    WriteText(dir.path() / "file.txt", "x");
    EXPECT_FALSE(Drop(dir.path() / "file.txt"));

    ASSERT_TRUE(Drop(dir.path() / "game"));
    const std::string game = (dir.path() / "game").string() + kPathSeparator;
    // The dropped path had no separator at its end; the page adds one, and the folder field shows
    // the same text.
    EXPECT_EQ(sheet->settingsPage().gameFolder().folder(), game);
    EXPECT_EQ(TextOf(sheet->settingsPage(), ui::settings_names::kFolder), game);
    // A folder with a game brings up the picture page, while the empty one below leads to the
    // settings page, where the hint stands.
    EXPECT_EQ(sheet->activeIndex(), 1);
    EXPECT_EQ(Items(page, pictures::kDataSets).size(), 4u);

    ASSERT_TRUE(Drop(dir.path() / "empty"));
    EXPECT_EQ(sheet->activeIndex(), 0);
    const auto hints = Lines(sheet->settingsPage(), ui::settings_names::kHints);
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints.front(), (dir.path() / "empty").string() + kPathSeparator + " 中没有 BIN 目录：请选择游戏的安装目录（含有 BIN 的目录）");

    // The game folder is offered again among the recent ones, and choosing
    // it applies it.
    EXPECT_EQ(Items(sheet->settingsPage(), ui::settings_names::kRecentFolders), (std::vector<std::string>{game}));
    Choose(sheet->settingsPage(), ui::settings_names::kRecentFolders, 0);
    EXPECT_EQ(sheet->settingsPage().gameFolder().folder(), game);
    EXPECT_EQ(Items(PicturePage(), pictures::kDataSets).size(), 4u);
}

TEST_F(BrowsingTest, SmallestWindowKeepsEveryControlInsideItsPage) {
    demo::WriteSampleGame(dir.path());
    Open(dir.folder());
    // Asks for less than the window allows, which leaves it at its minimum size.
    sheet->resize(10, 10);
    DeliverPosted();
    EXPECT_EQ(sheet->size(), sheet->minimumSize());
    for (int tab = 0; tab < sheet->pageCount(); ++tab) {
        ShowTab(tab);
        QWidget* page = sheet->activePage();
        // Direct children only, because a widget's geometry is given in its parent's coordinates
        // and can be compared with the page's rectangle for these alone.
        for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isVisible()) continue;
            EXPECT_TRUE(page->rect().contains(child->geometry()))
                << "page " << tab << ": " << child->metaObject()->className() << " at " << child->x() << ","
                << child->y() << " " << child->width() << "x" << child->height();
        }
    }
}

TEST_F(BrowsingTest, TextsHaveTheRoomTheyNeedAtTheSmallestWindow) {
    demo::WriteSampleGame(dir.path());
    Open(dir.folder());
    sheet->resize(10, 10);
    DeliverPosted();
    // A box shows its whole placeholder; a wrapped label is as high as its
    // lines need.
    const auto placeholderFits = [](QLineEdit* box) {
        // Compares the placeholder's width in the box's own font with the space inside its frame.
        return box->fontMetrics().horizontalAdvance(box->placeholderText()) <= box->contentsRect().width();
    };
    // heightForWidth tells how high the wrapped text becomes at the width the label really got.
    const auto linesFit = [](QLabel* label) { return label->height() >= label->heightForWidth(label->width()); };
    ShowTab(3);
    ui::CBrowsePage& browse = sheet->browsePage();
    EXPECT_TRUE(placeholderFits(At<QLineEdit>(browse, "filter")));
    // The open brackets make the filter invalid, and the text is long, so the error label has much
    // to show in a narrow window.
    TypeAndEnter(browse, "filter", "width>=64 and height<32 and mapNumber=((");
    DeliverPosted();
    auto* error = At<QLabel>(browse, "filterError");
    ASSERT_TRUE(error->isVisible());
    EXPECT_TRUE(linesFit(error)) << error->text().toStdString();
    EXPECT_LE(error->geometry().right(), browse.width());
    ShowTab(2);
    EXPECT_TRUE(placeholderFits(At<QLineEdit>(sheet->animationPage(), animations::kListFilter)));
    ShowTab(1);
    auto* note = At<QLabel>(sheet->picturePage(), "note");
    EXPECT_TRUE(linesFit(note)) << note->width() << "x" << note->height();
}

}  // namespace
}  // namespace kavelo::test
