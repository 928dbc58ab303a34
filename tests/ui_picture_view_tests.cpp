/*
 * Shows a PictureView in a real window, feeds it small indexed pictures and compares grabbed
 * pixels, scroll positions, status texts and the clipboard with values worked out here. The
 * fixture owns the window and the view; a test sets picture, background and zoom, lets posted
 * events arrive where the result needs them, then reads Shot() and Room(). Expected positions come
 * from the viewport's actual size, so frame and scroll bar widths do not matter. The last two
 * tests use no view: they check how a light or dark look is chosen and whether the palettes keep
 * enough contrast.
 */
#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "widgets/colour_scheme.h"
#include "widgets/picture_view.h"
#include "ui_fakes.h"

namespace kavelo::widgets {
namespace {

using widgets::ScopedDialogs;

// Colours of the test pictures (0xRRGGBB): index 0 is a dull blue that
// never occurs as a background.
const std::vector<std::uint32_t> kColours = {0x0A141E, 0xFF0000, 0x00FF00, 0x0000FF};

// 5 × 4, top row first.
const std::vector<std::uint8_t> kRows = {
    1, 0, 2, 3, 1,  //
    2, 1, 0, 0, 3,  //
    3, 3, 1, 2, 0,  //
    0, 2, 2, 1, 1,  //
};

// Makes a new picture on each call. The false goes with rows stored top first, which the pixel
// test relies on. The default anchor lies off the picture's middle (2.5, 2), so a view that
// centred the picture instead of its anchor would fail the tests.
std::shared_ptr<const ViewPicture> SmallPicture(QPoint anchor = {2, 3}) {
    return std::make_shared<ViewPicture>(5, 4, kRows, false, kColours, anchor);
}

class PictureViewTest : public ::testing::Test {
protected:
    // The view is a child of the window and is deleted with it. The window is shown before the
    // posted events are delivered, so that a test starts with a laid out viewport and may read
    // Room() at once.
    void SetUp() override {
        window.resize(300, 250);
        view = new PictureView(&window);
        view->setGeometry(0, 0, 240, 200);
        window.show();
        test::DeliverPosted();
    }

    // The grab is in device pixels: at 150 % the image is half as wide again as Room(). RGB32
    // fills the top byte, which is why the tests mask pixels with 0xFFFFFF before comparing them.
    QImage Shot() const { return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // In logical pixels and without any space taken by scroll bars, so read it after the zoom is
    // set, not before.
    QSize Room() const { return view->viewport()->size(); }

    // Sent straight to the viewport with no button held, so the view takes it as hovering and not
    // as a drag. The call returns after the event is handled, and the status text can be read
    // right away.
    void MovePointer(QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
    }

    // Members are destroyed in reverse order: the window goes first, taking the view with it, then
    // scoped, and the fake dialogs that scoped refers to go last. Keep this order of declaration.
    test::FakeDialogs dialogs;
    ScopedDialogs scoped{dialogs};
    QWidget window;
    PictureView* view = nullptr;
};

// Rebuilds the expected image pixel by pixel for six combinations of zoom, background and
// transparency, then checks the dotted outline around it.
TEST_F(PictureViewTest, PixelsAreThePictureScaledByHandOverItsBackground) {
    enum Mode { One, Three, FitMode };
    // The mode matters to the code only as FitMode or not; One and Three take their zoom from
    // scale. The 0 in the fit row is a filler, as the expected zoom is then computed from the
    // room.
    const struct {
        Mode mode;
        ViewBackground background;
        bool transparent;
        int scale;
    } cases[] = {
        {One, ViewBackground::Checkerboard, true, 1},   {Three, ViewBackground::Checkerboard, true, 3},
        {Three, ViewBackground::Black, true, 3},        {Three, ViewBackground::White, true, 3},
        {Three, ViewBackground::Checkerboard, false, 3}, {FitMode, ViewBackground::White, true, 0},
    };
    for (const auto& c : cases) {
        view->SetPicture(SmallPicture());
        view->SetBackground(c.background);
        view->SetIndexZeroTransparent(c.transparent);
        if (c.mode == FitMode)
            view->Fit();
        else
            view->SetZoom(c.scale);
        test::DeliverPosted();
        // Fit: the largest whole zoom that shows all 5 × 4 pixels, at most 16.
        const int s = c.mode == FitMode ? std::min({Room().width() / 5, Room().height() / 4, kMaxZoom}) : c.scale;
        // With a viewport of about 240 × 200 the fit is min(48, 50, 16) = 16, so the limit
        // decides. The check stops the test on failure, since the coordinates below are built from
        // s.
        ASSERT_EQ(view->scale(), s);
        // The anchor (2, 3) at the centre.
        const QPoint origin(Room().width() / 2 - 2 * s, Room().height() / 2 - 3 * s);
        // At scale 3 the picture starts 6 pixels left of and 9 above the centre of the viewport. A
        // wrong origin would make every pixel comparison below meaningless, so the test ends here.
        ASSERT_EQ(view->PictureOrigin(), origin);
        const QImage shot = Shot();
        int wrong = 0;
        for (int y = 0; y < 4 * s; ++y)
            for (int x = 0; x < 5 * s; ++x) {
                // Integer division maps a screen pixel back to its picture pixel. At s = 3, x = 7
                // and y = 4 give column 2 of row 1, entry 7 of kRows, which is index 0.
                const std::uint8_t index = kRows[static_cast<std::size_t>((y / s) * 5 + x / s)];
                const int sx = origin.x() + x, sy = origin.y() + y;
                std::uint32_t expected = kColours[index];
                // Index 0 gives way to the background only while it is transparent; in the fifth
                // case its own dull blue must appear. The checkerboard is asked for in viewport
                // coordinates, so its squares stay in place and keep their size when the picture
                // is zoomed or moved.
                if (index == 0 && c.transparent) {
                    expected = c.background == ViewBackground::Black   ? 0x000000
                               : c.background == ViewBackground::White ? 0xFFFFFF
                                                                       : CheckerColour(sx, sy);
                }
                // The count goes up for each wrong pixel, but only the first three are described;
                // at scale 16 a complete mismatch would otherwise print 5120 messages.
                if ((shot.pixel(sx, sy) & 0xFFFFFF) != expected && wrong++ < 3)
                    ADD_FAILURE() << "scale " << s << " pixel " << x << "," << y << ": " << std::hex
                                  << shot.pixel(sx, sy) << " expected " << expected;
            }
        EXPECT_EQ(wrong, 0) << "scale " << s;
        // The dotted outline just above the picture: three black pixels,
        // three white, over any background.
        std::string row;
        // The pattern must begin with black at the picture's left edge. At scale 1 the picture is
        // five pixels wide, so the sixth sample is above the column just to its right: the outline
        // reaches past the picture's corner.
        for (int x = 0; x < 6; ++x) {
            const QRgb pixel = shot.pixel(origin.x() + x, origin.y() - 1) & 0xFFFFFF;
            // A colour that is neither pure black nor pure white becomes '?', so a failed
            // comparison shows where the pattern breaks.
            row += pixel == 0 ? 'K' : pixel == 0xFFFFFF ? 'W' : '?';
        }
        EXPECT_EQ(row, "KKKWWW") << "scale " << s;
    }
    view->SetOutline(false);
    view->SetBackground(ViewBackground::Black);
    view->SetZoom(1);
    const QPoint origin = view->PictureOrigin();
    EXPECT_EQ(Shot().pixel(origin.x(), origin.y() - 1) & 0xFFFFFF, 0x000000u) << "no outline";
}

// At any display scaling a zoom step is a whole number of the screen's own
// pixels per picture pixel: every column of the picture is as wide as the
// next (nearest neighbour at 150 % would make them one and two pixels wide
// by turns), and the checkerboard's squares are whole. ctest runs this also
// at 150 % (QT_SCALE_FACTOR).
TEST_F(PictureViewTest, ZoomStepsAreWholeScreenPixelsAtAnyScaling) {
    const double ratio = view->viewport()->devicePixelRatioF();
    view->SetOutline(false);
    // Black serves as "no picture here" in the scan below: the picture uses indices 1 to 3, none
    // of which is black.
    view->SetBackground(ViewBackground::Black);
    // Neighbouring columns differ in colour, so each of the five columns makes a run of its own,
    // and a run's length is that column's width.
    view->SetPicture(std::make_shared<ViewPicture>(5, 1, std::vector<std::uint8_t>{1, 2, 3, 1, 2}, false, kColours,
                                                   QPoint(0, 0)));
    for (const int zoom : {1, 2, 3}) {
        view->SetZoom(zoom);
        test::DeliverPosted();
        // At a ratio of 1.5 the zooms 1, 2 and 3 become 2, 3 and 5 device pixels, as lround takes
        // 1.5 and 4.5 upwards. The scale reported for zoom 1 is then 2 / 1.5, about 1.33 logical
        // pixels.
        const int n = std::max(1, static_cast<int>(std::lround(zoom * ratio)));
        EXPECT_DOUBLE_EQ(view->scale(), n / ratio) << "zoom " << zoom << " at " << ratio;
        // The runs of colour along a row through the picture.
        const QImage shot = Shot();
        // PictureOrigin() and scale() are logical while the shot is in device pixels, hence the
        // factor. Adding half a picture pixel aims at the middle of the single row, away from
        // rounding at its edges.
        const int y = static_cast<int>((view->PictureOrigin().y() + view->scale() / 2) * ratio);
        std::vector<int> runs;
        QRgb last = 0;
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb pixel = shot.pixel(x, y) & 0xFFFFFF;
            if (pixel == 0) continue;
            // A new colour opens a run and the next line counts the pixel into it. Background
            // pixels were skipped before, so the space beside the picture makes no run.
            if (runs.empty() || pixel != last) runs.push_back(0);
            ++runs.back();
            last = pixel;
        }
        // Both the number of columns and their widths are checked: for zoom 2 at 1.5 the result
        // must be five runs of 3.
        EXPECT_EQ(runs, std::vector<int>(5, n)) << "zoom " << zoom << " at " << ratio;
    }
    // The checkerboard's squares, along the top row of the view.
    view->SetBackground(ViewBackground::Checkerboard);
    test::DeliverPosted();
    const QImage shot = Shot();
    std::vector<int> squares;
    QRgb last = shot.pixel(0, 0);
    squares.push_back(0);
    // The anchor (0, 0) at the centre puts the picture to the right of and below the middle, so
    // the left half of the top row holds nothing but checkerboard.
    for (int x = 0; x < shot.width() / 2; ++x) {
        if (shot.pixel(x, 0) != last) squares.push_back(0);
        ++squares.back();
        last = shot.pixel(x, 0);
    }
    squares.pop_back();  // cut by the end of the scan
    // The first square is the measure for the others, so the pattern must also begin with a whole
    // square at the view's left edge.
    for (const int width : squares) EXPECT_EQ(width, squares.front()) << "at " << ratio;
}

TEST_F(PictureViewTest, PictureLargerThanTheViewScrollsAndFitsSmoothly) {
    // Left half red, right half green: two flat areas whose colours can be sampled after scaling
    // down, with one seam between them.
    std::vector<std::uint8_t> rows(400 * 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) rows[static_cast<std::size_t>(y * 400 + x)] = x < 200 ? 1 : 2;
    view->SetPicture(std::make_shared<ViewPicture>(400, 300, rows, false, kColours, QPoint(0, 0)));
    view->SetZoom(1);
    QScrollBar* across = view->area()->horizontalScrollBar();
    ASSERT_EQ(across->maximum(), 400 - Room().width());
    // A picture that does not fit starts at the view's edge and scrolls.
    EXPECT_EQ(view->PictureOrigin().x(), 0);
    across->setValue(30);
    EXPECT_EQ(view->PictureOrigin().x(), -30);
    // Dragging to the left shows more of the right.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(100, 50));
    // The pointer goes from (100, 50) to (80, 45) with the left button held, so the content
    // follows by 20 to the left and 5 up: the bars go from 30 to 50 and from 0 to 5. The release
    // at the same point adds nothing.
    QMouseEvent move(QEvent::MouseMove, QPointF(80, 45), view->viewport()->mapToGlobal(QPointF(80, 45)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, QPoint(80, 45));
    EXPECT_EQ(across->value(), 50);
    EXPECT_EQ(view->area()->verticalScrollBar()->value(), 5);

    // Fitted below 1:1: the whole picture, scaled down, no scroll bars.
    view->Fit();
    test::DeliverPosted();
    // About min(240 / 400, 200 / 300) = 0.6. Fitting is not bound to whole steps when the picture
    // is larger than the view.
    EXPECT_LT(view->scale(), 1.0);
    EXPECT_EQ(across->maximum(), 0);
    const QImage shot = Shot();
    const QPoint origin = view->PictureOrigin();
    // The samples at a quarter and three quarters of the shown width fall in the middle of the red
    // and green halves, far from the seam, so they must keep their pure colours.
    const int w = static_cast<int>(400 * view->scale());
    EXPECT_EQ(shot.pixel(origin.x() + w / 4, origin.y() + 5) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shot.pixel(origin.x() + 3 * w / 4, origin.y() + 5) & 0xFFFFFF, 0x00FF00u);
    // The left and right halves meet in a blend.
    EXPECT_GE(origin.x(), 0);
    EXPECT_LE(origin.x() + w, Room().width());
}

TEST_F(PictureViewTest, KeysAndCtrlWheelZoomAndTheZoomIsKeptForTheNextPicture) {
    view->SetPicture(SmallPicture());
    view->area()->setFocus();
    // Each step starts from the scale the previous one left. Minus at 1 stays at 1. The -1 stands
    // for the fitted scale, computed from the room, and 17 is cut to kMaxZoom by the min() below.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        double scale;
    } steps[] = {
        {Qt::Key_Plus, {}, 2}, {Qt::Key_Plus, {}, 3}, {Qt::Key_Minus, {}, 2}, {Qt::Key_0, {}, 1},
        {Qt::Key_Minus, {}, 1}, {Qt::Key_F, {}, -1}, {Qt::Key_Plus, {}, 17},  // fit is 16: no 17, kept at 16
    };
    for (const auto& step : steps) {
        QTest::keyClick(view->area(), static_cast<Qt::Key>(step.key), step.modifiers);
        const double expected = step.scale == -1 ? std::min({Room().width() / 5, Room().height() / 4, kMaxZoom})
                                                 : std::min<double>(step.scale, kMaxZoom);
        EXPECT_EQ(view->scale(), expected) << "key " << step.key;
    }
    view->SetZoom(4);
    // An angle delta of 120 is one notch of an ordinary wheel, and with Ctrl held it must zoom by
    // one step, from 4 to 5, instead of scrolling.
    QWheelEvent wheel(QPointF(10, 10), view->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    EXPECT_EQ(view->scale(), 5);
    view->SetPicture(SmallPicture({0, 0}));
    EXPECT_EQ(view->scale(), 5);
    // F had switched fitting on in the steps above; an explicit zoom ends it, and a new picture
    // does not bring it back.
    EXPECT_FALSE(view->fitting());
}

TEST_F(PictureViewTest, StatusLineTellsZoomSizeAndThePixelUnderThePointer) {
    EXPECT_EQ(view->StatusText(), "");
    view->SetPicture(SmallPicture());
    view->SetZoom(3);
    EXPECT_EQ(view->StatusText(), "缩放 300%  5 × 4");
    const QPoint origin = view->PictureOrigin();
    // The offset (7, 5) lies inside the pixel, not at its corner, and is divided by 3 to (2, 1).
    // The text names the palette colour of index 0, 0x0A141E = 10,20,30, and not the background
    // seen in its place.
    MovePointer(origin + QPoint(2 * 3 + 1, 1 * 3 + 2));  // pixel (2, 1): index 0
    EXPECT_EQ(view->StatusText(), "缩放 300%  5 × 4  x 2, y 1  索引 0  RGB 10,20,30");
    // The offset (12, 11) is on the left edge and the bottom line of the picture's last pixel,
    // which must still count as inside.
    MovePointer(origin + QPoint(4 * 3, 3 * 3 + 2));  // pixel (4, 3): index 1
    EXPECT_EQ(view->StatusText(), "缩放 300%  5 × 4  x 4, y 3  索引 1  RGB 255,0,0");
    // One pixel outside the corner. Dividing -1 by 3 gives 0 in C++, so a view that divides before
    // testing the bounds would report pixel (0, 0) here.
    MovePointer(origin - QPoint(1, 1));
    EXPECT_EQ(view->StatusText(), "缩放 300%  5 × 4");
    view->Fit();
    EXPECT_EQ(view->StatusText().rfind("缩放 ", 0), 0u);
    EXPECT_NE(view->StatusText().find("(适合)"), std::string::npos);
    view->Clear("读取编号[3]时错误: 解码失败");
    EXPECT_EQ(view->StatusText(), "读取编号[3]时错误: 解码失败");
    EXPECT_FALSE(view->HasPicture());
}

TEST_F(PictureViewTest, CtrlCCopiesThePictureAtOneToOneWithIndexZeroTransparent) {
    view->SetPicture(SmallPicture());
    view->SetZoom(7);
    view->SetIndexZeroTransparent(false);  // what is copied does not follow the screen
    // Emptied first, so that an image left from earlier cannot pass for the copy.
    QApplication::clipboard()->clear();
    view->area()->setFocus();
    QTest::keyClick(view->area(), Qt::Key_C, Qt::ControlModifier);
    const QImage copied = QApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), QSize(5, 4));
    ASSERT_TRUE(copied.hasAlphaChannel());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            const std::uint8_t index = kRows[static_cast<std::size_t>(y * 5 + x)];
            const QRgb pixel = copied.pixel(x, y);
            if (index == 0) {
                EXPECT_EQ(qAlpha(pixel), 0) << x << "," << y;
            } else {
                EXPECT_EQ(qAlpha(pixel), 255) << x << "," << y;
                EXPECT_EQ(pixel & 0xFFFFFF, kColours[index]) << x << "," << y;
            }
        }
    // Nothing shown, nothing copied.
    view->Clear();
    // The image copied above is still on the clipboard. Without this the last check could not tell
    // whether the refused copy left the clipboard alone.
    QApplication::clipboard()->clear();
    EXPECT_FALSE(view->CopyToClipboard());
    EXPECT_TRUE(QApplication::clipboard()->image().isNull());
}

TEST_F(PictureViewTest, ExtentKeepsTheAnchorInPlaceAndADamagedBufferShowsNothing) {
    // Frames of an animation share one extent: the anchor stays put.
    view->SetZoom(2);
    // The rectangle is not symmetric about (0, 0), so a view that centred the extent instead of
    // the anchor would fail the last position check.
    const QRect canvas(-10, -20, 30, 30);
    view->SetPicture(SmallPicture({2, 3}), canvas);
    // The anchor's place on screen is the origin plus the anchor times the zoom: (4, 6) for this
    // picture and (8, 0) for the next. The origins differ, the sums must not.
    const QPoint first = view->PictureOrigin() + QPoint(2 * 2, 3 * 2);
    view->SetPicture(SmallPicture({4, 0}), canvas);
    const QPoint second = view->PictureOrigin() + QPoint(4 * 2, 0);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, QPoint(Room().width() / 2, Room().height() / 2));

    // Seven bytes where 5 × 4 needs twenty. The good picture shown before must go as well, not
    // stay on display in place of the damaged one.
    const std::vector<std::uint8_t> short_(7);
    view->SetPicture(std::make_shared<ViewPicture>(5, 4, short_, true, kColours, QPoint()));
    EXPECT_FALSE(view->HasPicture());
}

}  // namespace
// The window follows the desktop's light or dark scheme; Kavelo brings
// Fusion and a palette of its own only where the platform's palette is not
// the one wanted (Qt on Windows stays light on a dark desktop), or where
// the user chose otherwise.
TEST(ColourSchemeTest, LookFollowsTheDesktopUnlessChosen) {
    // In look the first flag says whether the result is dark, the second whether a palette of our
    // own is needed. The second is set when the wanted darkness differs from platformDark: Light
    // on a dark platform gives {false, true}, Dark on the same platform {true, false}.
    const struct {
        ColourScheme chosen;
        bool desktopDark, platformDark;
        SchemeLook look;
    } cases[] = {
        {ColourScheme::System, false, false, {false, false}},
        {ColourScheme::System, true, true, {true, false}},
        {ColourScheme::System, true, false, {true, true}},
        {ColourScheme::Light, true, true, {false, true}},
        {ColourScheme::Light, false, false, {false, false}},
        {ColourScheme::Dark, false, false, {true, true}},
        {ColourScheme::Dark, true, true, {true, false}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LookFor(c.chosen, c.desktopDark, c.platformDark), c.look)
            << SchemeCode(c.chosen) << " desktop dark " << c.desktopDark << " platform dark " << c.platformDark;
    }
    // Codes must survive a round trip, while text that is not exactly a code gives no scheme at
    // all instead of a default.
    for (const ColourScheme scheme : {ColourScheme::System, ColourScheme::Light, ColourScheme::Dark})
        EXPECT_EQ(ParseScheme(SchemeCode(scheme)), scheme);
    EXPECT_EQ(ParseScheme("Dark "), std::nullopt);
}

TEST(ColourSchemeTest, EveryTextReadsInTheDarkPaletteAndErrorsInBoth) {
    const QPalette dark = DarkPalette();
    EXPECT_TRUE(IsDark(dark));
    const struct {
        QPalette::ColorRole text, ground;
    } pairs[] = {{QPalette::WindowText, QPalette::Window}, {QPalette::Text, QPalette::Base},
                 {QPalette::ButtonText, QPalette::Button}, {QPalette::HighlightedText, QPalette::Highlight},
                 {QPalette::ToolTipText, QPalette::ToolTipBase}, {QPalette::Link, QPalette::Base}};
    // Text is measured against the ground it is drawn on. Disabled text may be fainter, but has a
    // lower bound of its own.
    for (const auto& pair : pairs) {
        EXPECT_GE(Contrast(dark.color(QPalette::Active, pair.text), dark.color(QPalette::Active, pair.ground)), 4.5)
            << pair.text;
        EXPECT_GE(Contrast(dark.color(QPalette::Disabled, pair.text), dark.color(QPalette::Disabled, pair.ground)), 3.0)
            << pair.text;
    }
    // Window and WindowText are set by hand, so the result does not depend on the palette of the
    // desktop the test runs on.
    QPalette light;
    light.setColor(QPalette::Window, QColor(239, 239, 239));
    light.setColor(QPalette::WindowText, Qt::black);
    EXPECT_FALSE(IsDark(light));
    for (const QPalette& palette : {dark, light})
        EXPECT_GE(Contrast(ErrorTextColour(palette), palette.color(QPalette::Window)), 4.5);
}

}  // namespace kavelo::widgets
