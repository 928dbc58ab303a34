/*
 * Tests the window layer built on Qt: posted messages, timers, the up-down control, bitmaps and
 * the scaling of dialog units. Recorder is a real Dialog that notes the messages, scroll reports
 * and timer ticks reaching it, so tests can compare their order and values. Dialogs are created
 * before they are sent messages, given timers or asked for controls. A sent message runs its
 * handler at once, while posted ones wait until DeliverPosted.
 */
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bmp.h"
#include "platform/bitmap.h"
#include "platform/controls.h"
#include "platform/device_context.h"
#include "platform/dialog.h"
#include "platform/up_down.h"
#include "ui_fakes.h"

namespace kavelo::platform {
namespace {

constexpr int kBuddy = 10;
constexpr int kSpin = 11;

DialogTemplate SpinTemplate() {
    DialogTemplate t;
    t.id = 900;
    t.caption = "spin";
    t.cx = 120;
    t.cy = 60;
    t.fontName = "MS Sans Serif";
    // The edit stands before the up-down because kAutoBuddy pairs the control with the one
    // preceding it; UpDownTest::SetUp asserts that pairing.
    t.controls = {
        {kBuddy, ControlKind::Edit, kDigitsOnly | kBorder, "", 20, 10, 40, 12},
        {kSpin, ControlKind::UpDown, kWrap | kSetBuddyInt | kArrowKeys | kAutoBuddy | kAlignBuddyRight, "", 60, 10, 9, 12},
    };
    return t;
}

// Records what reaches the window.
class Recorder : public Dialog {
public:
    explicit Recorder(std::string name) : Dialog(SpinTemplate()), name_(std::move(name)) {}

    // Not owned. It must be set before a message of kWmUser or above arrives, since WindowProc
    // appends to it directly. Several recorders can share one log, which shows the order across
    // windows.
    std::vector<std::string>* log = nullptr;
    // Runs inside the handling of kWmUser + 10, after that message is logged, so whatever it posts
    // is posted from within a running handler.
    std::function<void()> onSent;
    std::vector<std::pair<int, int>> scrolls;  // code, value
    int ticks = 0;

protected:
    // Messages from kWmUser up are logged as name and offset, such as "a:10", and end here; lower
    // ones go on to Dialog, which needs them for its normal work.
    LResult WindowProc(unsigned message, WParam wParam, LParam lParam) override {
        if (message >= kWmUser) {
            log->push_back(name_ + ":" + std::to_string(message - kWmUser));
            if (message == kWmUser + 10 && onSent) onSent();
            return 0;
        }
        return Dialog::WindowProc(message, wParam, lParam);
    }
    void OnVScroll(int code, int, int controlId) override {
        // Reads the position back from the control instead of using the handler's argument, so the
        // entry shows that the new value is already in place when the report arrives.
        if (controlId == kSpin) scrolls.emplace_back(code, Item<UpDown>(kSpin)->GetPos32());
    }
    void OnTimer(unsigned id) override {
        if (id == 1) ++ticks;
    }

private:
    std::string name_;
};

TEST(PostedMessageTest, RunAfterTheCurrentHandlerInPostingOrder) {
    std::vector<std::string> log;
    Recorder a("a"), b("b"), absent("absent");
    a.log = b.log = absent.log = &log;
    a.Create(nullptr, false);
    b.Create(nullptr, false);
    a.onSent = [&] {
        b.PostMessage(kWmUser + 1);
        a.PostMessage(kWmUser + 2);
        b.PostMessage(kWmUser + 3);
        // A window not made yet loses what is posted to it.
        EXPECT_FALSE(absent.PostMessage(kWmUser + 4));
        log.push_back("handler ends");
    };
    // Sending is synchronous: "handler ends" is logged before this call returns, and none of the
    // three posted messages has run by then.
    a.SendMessage(kWmUser + 10);
    log.push_back("send returned");
    test::DeliverPosted();
    EXPECT_EQ(log, (std::vector<std::string>{"a:10", "handler ends", "send returned", "b:1", "a:2", "b:3"}));
}

TEST(TimerTest, TicksByIdUntilKilled) {
    Recorder dialog("d");
    dialog.Create(nullptr, false);
    dialog.SetTimer(1, 0);  // the shortest interval
    // Waiting for a second tick shows that the timer repeats and does not fire just once.
    QTRY_VERIFY_WITH_TIMEOUT(dialog.ticks >= 2, 5000);
    EXPECT_TRUE(dialog.KillTimer(1));
    const int ticks = dialog.ticks;
    // Leaves time for a stray tick, which would change the count if the timer were still running.
    QTest::qWait(50);
    EXPECT_EQ(dialog.ticks, ticks);
    EXPECT_FALSE(dialog.KillTimer(1));
}

class UpDownTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialog.Create(nullptr, false);
        dialog.show();
        spin = dialog.Item<UpDown>(kSpin);
        edit = dialog.Item<Edit>(kBuddy);
        ASSERT_NE(spin, nullptr);
        ASSERT_EQ(spin->buddy(), edit);
    }
    // Declared ahead of the two pointers, which refer to controls looked up in this dialog once it
    // has been created.
    Recorder dialog{"d"};
    UpDown* spin = nullptr;
    Edit* edit = nullptr;
};

TEST_F(UpDownTest, StepsWrapAtBothEndsAndWriteTheBuddy) {
    const struct {
        std::int32_t lowest, highest, start;
        int direction;
        std::int32_t expected;
    } cases[] = {
        {0, 3, 2, +1, 3},
        {0, 3, 3, +1, 0},        // past the top: the bottom
        {0, 3, 0, -1, 3},        // past the bottom: the top
        {0, 0, 0, +1, 0},        // a one-value range stays
        {0, -1, 0, +1, -1},      // inverted: up goes towards the highest end
        {0, -1, -1, +1, 0},
        {0, 200000, 99999, +1, 100000},  // 32-bit values, no thousands separators
        {-5, 5, -5, -1, 5},
    };
    for (const auto& c : cases) {
        spin->SetRange32(c.lowest, c.highest);
        spin->SetPos32(c.start);
        // Cleared after the range and start are set, so that only reports caused by Step are
        // counted.
        dialog.scrolls.clear();
        spin->Step(c.direction);
        EXPECT_EQ(spin->GetPos32(), c.expected) << c.lowest << ".." << c.highest << " from " << c.start;
        EXPECT_EQ(edit->Text(), std::to_string(c.expected));
        // Every step is reported, with the new value.
        ASSERT_EQ(dialog.scrolls.size(), 1u);
        EXPECT_EQ(dialog.scrolls[0], std::make_pair(kSbThumbPosition, static_cast<int>(c.expected)));
    }
}

TEST_F(UpDownTest, SetPosKeepsInsideTheRangeAndTypedNumbersAreTakenUp) {
    spin->SetRange32(0, 7);
    spin->SetPos32(99);
    EXPECT_EQ(spin->GetPos32(), 7);
    EXPECT_EQ(edit->Text(), "7");

    // With the range 0 to 7, a typed 5 becomes the position and steps to 6, while 99 is refused
    // and the step goes from the control's own 2 to 3.
    const struct {
        const char* typed;
        std::int32_t before, after;  // value before the step, value after an up step
    } cases[] = {
        {"5", 5, 6},
        {"", 0, 1},    // an empty box reads as 0
        {"99", 2, 3},  // out of range: the control keeps its own value
    };
    for (const auto& c : cases) {
        // Gives the control a known value of its own before the text is replaced, the one it falls
        // back on for 99.
        spin->SetPos32(2);
        edit->setText(c.typed);
        EXPECT_EQ(spin->GetPos32(), c.before) << c.typed;
        spin->Step(+1);
        EXPECT_EQ(spin->GetPos32(), c.after) << c.typed;
    }
}

TEST_F(UpDownTest, ArrowKeysInTheBuddyAndClicksOnTheArrowsStep) {
    spin->SetRange32(0, 9);
    spin->SetPos32(4);
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->Text(), "5");
    QTest::keyClick(edit, Qt::Key_Down);
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->Text(), "3");
    // Two pixels below the top edge lies the up arrow, and two above the bottom edge the down
    // arrow.
    QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(spin->width() / 2, 2));
    EXPECT_EQ(edit->Text(), "4");
    QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(spin->width() / 2, spin->height() - 2));
    EXPECT_EQ(edit->Text(), "3");
    // Three key presses and two clicks, each reported once.
    EXPECT_EQ(dialog.scrolls.size(), 5u);
}

TEST_F(UpDownTest, SitsInsideItsBuddysRightEdgeAtDialogUnitPositions) {
    const BaseUnits units = dialog.baseUnits();
    // The template's edit spans 20..60 dialog units across; the up-down takes
    // its right end.
    const QRect whole = MapDialogRect(units, 20, 10, 40, 12);
    EXPECT_EQ(edit->geometry().topLeft(), whole.topLeft());
    EXPECT_EQ(spin->geometry().right(), whole.right());
    // QRect::right() is the last column inside the rectangle, so adding 1 means the two controls
    // touch without gap or overlap. The edit gives up the width that the up-down takes.
    EXPECT_EQ(edit->geometry().right() + 1, spin->geometry().left());
    EXPECT_EQ(spin->height(), whole.height());
    EXPECT_EQ(dialog.TemplateSize(), MapDialogRect(units, 0, 0, 120, 60).size());
}

// A 3 × 2 picture of colour indices, bottom row first, rows padded to 4.
std::vector<std::uint8_t> DibDescription(std::int32_t width, std::int32_t height) {
    // Zero filling leaves colour 0 black and the header fields not set below at 0, which includes
    // the compression field: plain uncompressed rows.
    std::vector<std::uint8_t> d(kBmpInfoHeaderSize + kBmpColourTableSize, 0);
    auto put = [&](std::size_t at, std::uint32_t v, int n) {
        // Writes the low byte first, so 0x00FF0000 is stored as 00 00 FF 00: blue 0, green 0, red
        // 255, reserved 0.
        for (int i = 0; i < n; ++i) d[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put(0, 40, 4);
    put(4, static_cast<std::uint32_t>(width), 4);
    // A positive height marks the rows as stored bottom row first.
    put(8, static_cast<std::uint32_t>(height), 4);
    put(12, 1, 2);
    put(14, 8, 2);
    // Entry 1 red, entry 2 green, entry 3 blue (blue, green, red, 0).
    put(40 + 4 * 1, 0x00FF0000, 4);
    put(40 + 4 * 2, 0x0000FF00, 4);
    put(40 + 4 * 3, 0x000000FF, 4);
    return d;
}

TEST(BitmapTest, BottomUpRowsShowUprightAndKeyedCopiesLeaveTheKeyOut) {
    const auto description = DibDescription(3, 2);
    // Three pixels and one padding byte make a row, so 2 rows need 8 bytes. The top row shows
    // blue, black, red.
    const std::vector<std::uint8_t> rows = {1, 1, 2, 0, /* top row: */ 3, 0, 1, 0};
    Bitmap picture;
    ASSERT_TRUE(CreateDIBitmap(description.data(), description.size(), rows.data(), rows.size(), picture));
    ASSERT_EQ(picture.Width(), 3);
    EXPECT_EQ(picture.image().pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(picture.image().pixel(1, 0), qRgb(0, 0, 0));
    EXPECT_EQ(picture.image().pixel(2, 1), qRgb(0, 255, 0));
    // Rows shorter than the header says: no bitmap.
    EXPECT_FALSE(CreateDIBitmap(description.data(), description.size(), rows.data(), 7, picture));
    // A failed call also drops the bitmap held before, which is why the picture is made again
    // before it is drawn.
    EXPECT_FALSE(picture.HasBitmap());
    ASSERT_TRUE(CreateDIBitmap(description.data(), description.size(), rows.data(), rows.size(), picture));

    Bitmap canvas;
    ASSERT_TRUE(canvas.CreateCompatible(12, 6));
    {
        // The block ends the device context before the canvas pixels are read.
        DeviceContext dc(canvas);
        dc.Rectangle(0, 0, 12, 6);  // black outline, white inside
        // Black is the key, so the picture's pixel (1, 0) is skipped and canvas pixel (2, 1) keeps
        // its fill. The plain copy below puts the same pixel at (6, 1).
        dc.TransparentBlt(1, 1, 3, 2, picture, 0, 0, 3, 2, Rgb(0, 0, 0));
        dc.BitBlt(5, 1, 3, 2, picture, 0, 0);
        dc.SelectPen({PenStyle::Dot, kBlack});
        dc.Rectangle(0, 3, 12, 6);
    }
    const QImage& image = canvas.image();
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
    // The right edge passed to Rectangle is exclusive: 12 puts the outline in column 11.
    EXPECT_EQ(image.pixel(11, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(2, 1), qRgb(255, 255, 255));  // keyed out: the white fill shows
    EXPECT_EQ(image.pixel(6, 1), qRgb(0, 0, 0));        // a plain copy keeps it
    // Dotted: three drawn, three in the background colour.
    const std::vector<QRgb> dots = {image.pixel(0, 3), image.pixel(2, 3), image.pixel(3, 3), image.pixel(5, 3),
                                    image.pixel(6, 3)};
    EXPECT_EQ(dots, (std::vector<QRgb>{qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 255, 255),
                                       qRgb(0, 0, 0)}));
}

TEST(DialogUnitsTest, ScaleByBaseUnitsRoundingAsMulDiv) {
    // Halves round away from zero: 278 * 14 / 8 is 486.5 and gives 487, and -3 * 6 / 4 is -4.5 and
    // gives -5. Plain integer division would give 486 and -4.
    const struct {
        int units, base, divisor, pixels;
    } cases[] = {{416, 7, 4, 728}, {278, 14, 8, 487}, {9, 7, 4, 16}, {1, 6, 4, 2}, {-3, 6, 4, -5}, {0, 7, 4, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(DialogUnitsToPixels(c.units, c.base, c.divisor), c.pixels) << c.units << "*" << c.base << "/" << c.divisor;
}

}  // namespace
}  // namespace kavelo::platform
