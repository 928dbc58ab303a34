#include <QScrollBar>
#include <cstring>
#include <variant>

#include "canvas.h"
#include "launch_options.h"
#include "widgets/picture_view.h"
#include "picture_reader.h"
#include "picture_writer.h"
#include "sample_game.h"
#include "ui_sheet_fixture.h"

namespace kavelo::test {
namespace {

using namespace ui::picture_names;

// Colour indices of the drawn pictures.
constexpr std::uint8_t kRed = 16, kGreen = 17, kBlack = 18;

class PicturePageTest : public SheetTest {
protected:
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& box : dialogs.boxes) texts.push_back(box.text);
        return texts;
    }
    void ShowNumber(int number) { TypeAndEnter(sheet->picturePage(), kNumber, std::to_string(number)); }
};

TEST_F(PicturePageTest, ListsTheOpenEditionsAndShowsThePropertiesOfAPicture) {
    demo::WriteSampleGame(dir.path());
    Open(dir.folder());
    ui::CGraphicPage& page = PicturePage();
    EXPECT_EQ(Items(page, kDataSets), std::vector<std::string>(EditionLabels.begin(), EditionLabels.end()));
    // The first edition is chosen at once, on its first picture.
    EXPECT_EQ(At<QComboBox>(page, kDataSets)->currentIndex(), 0);
    EXPECT_EQ(page.currentDataSet(), 0);
    EXPECT_EQ(page.currentNumber(), 0);
    EXPECT_TRUE(page.view()->HasPicture());

    const struct {
        int set, number;
        std::vector<std::string> texts;  // the fields from the number to the palette
    } cases[] = {
        {0, 0, {"0", "64", "47", "东1 南1", "-32", "-24", "1000", "可穿越", "全局"}},
        {2, 7, {"20", "72", "64", "东3 南2", "-36", "-52", "3002", "不可穿越", "局部"}},
    };
    for (const auto& c : cases) {
        Choose(page, kDataSets, c.set);
        EXPECT_EQ(TextOf(page, kNumber), "0");
        EXPECT_EQ(TextOf(page, kCount), std::to_string(PictureCount(sheet->archiveTable(), static_cast<DataSet>(c.set))));
        ShowNumber(c.number);
        std::vector<std::string> shown;
        for (const char* field : {kPictureNumber, kWidth, kHeight, kFootprint, kOffsetX, kOffsetY, kMapNumber, kPassable, kPalette})
            shown.push_back(TextOf(page, field));
        EXPECT_EQ(shown, c.texts) << "DataSet " << c.set << " picture " << c.number;
        EXPECT_EQ(page.currentDataSet(), c.set);
        EXPECT_EQ(page.currentNumber(), c.number);
    }
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(PicturePageTest, NumberAskedForAfterChoosingAnotherDataSetOrNewArchivesIsLoaded) {
    demo::WriteSampleGame(dir.path() / "first");
    demo::SampleOptions twice;
    twice.scale = 2;
    demo::WriteSampleGame(dir.path() / "second", twice);
    Open((dir.path() / "first").string());
    ui::CGraphicPage& page = PicturePage();
    Choose(page, kDataSets, 0);
    ShowNumber(0);
    EXPECT_EQ(TextOf(page, kMapNumber), "1000");

    // Another edition shows its picture 0 at once: nothing of the old one
    // stays on show.
    Choose(page, kDataSets, 2);
    EXPECT_EQ(TextOf(page, kMapNumber), "1200");
    EXPECT_EQ(page.currentNumber(), 0);
    ASSERT_TRUE(page.view()->HasPicture());
    EXPECT_EQ(page.view()->picture()->width(), page.current().info.width);

    // After a new folder is applied the first edition is chosen anew and
    // shows its first picture read from the new archives; choosing another
    // edition takes the count of the archives now open.
    ShowTab(0);
    Type(SettingsPage(), ui::settings_names::kFolder, (dir.path() / "second").string());
    Click(SettingsPage(), ui::settings_names::kApply);
    ShowTab(1);
    EXPECT_EQ(At<QComboBox>(page, kDataSets)->currentIndex(), 0);
    EXPECT_EQ(page.currentDataSet(), 0);
    EXPECT_EQ(TextOf(page, kCount), std::to_string(PictureCount(sheet->archiveTable(), DataSet::Base)));
    ASSERT_TRUE(page.view()->HasPicture());
    EXPECT_EQ(page.view()->picture()->width(), page.current().info.width);
    EXPECT_EQ(TextOf(page, kPictureNumber), "0");
    Choose(page, kDataSets, 2);
    EXPECT_EQ(TextOf(page, kCount), std::to_string(PictureCount(sheet->archiveTable(), DataSet::V3)));
    ShowNumber(0);
    EXPECT_EQ(page.currentNumber(), 0);
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(PicturePageTest, ArrowsStepLoadAndWrap) {
    demo::WriteSampleGame(dir.path());
    Open(dir.folder());
    ui::CGraphicPage& page = PicturePage();
    Choose(page, kDataSets, 0);
    QWidget* number = Control(page, kNumber);
    QTest::keyClick(number, Qt::Key_Up);
    DeliverPosted();
    EXPECT_EQ(TextOf(page, kPictureNumber), "1");
    QTest::keyClick(number, Qt::Key_Down);
    QTest::keyClick(number, Qt::Key_Down);
    DeliverPosted();
    // From 0 down wraps to the last picture, which is loaded at once.
    const int last = PictureCount(sheet->archiveTable(), DataSet::Base) - 1;
    EXPECT_EQ(TextOf(page, kNumber), std::to_string(last));
    EXPECT_EQ(page.currentNumber(), last) << (Boxes().empty() ? "" : Boxes()[0]);
    EXPECT_EQ(TextOf(page, kPictureNumber), "9001");
}

TEST_F(PicturePageTest, TypedNumbersThatFailAreToldInTheStatusLineAndTheArrowsStepOnFromThem) {
    demo::WriteSampleGame(dir.path());
    Open(dir.folder());
    ui::CGraphicPage& page = PicturePage();
    Choose(page, kDataSets, 0);
    ShowNumber(3);
    const int last = PictureCount(sheet->archiveTable(), DataSet::Base) - 1;
    const struct {
        int number;
        std::string text;
    } cases[] = {
        {12, "读取编号[12]时错误: 解码错误:偏移[4]"},
        {99, "读取编号[99]时错误: 编号超出范围[0 - " + std::to_string(last) + "]"},
        {99, "读取编号[99]时错误: 编号超出范围[0 - " + std::to_string(last) + "]"},  // asked again: tried again
        {-4, "读取编号[-4]时错误: 编号超出范围[0 - " + std::to_string(last) + "]"},
    };
    for (const auto& c : cases) {
        dialogs.boxes.clear();
        if (c.number < 0) {
            // The box takes digits only; the up-down's own value reaches it.
            SetText(page, kNumber, std::to_string(c.number));
            QTest::keyClick(Control(page, kNumber), Qt::Key_Return);
            DeliverPosted();
        } else {
            ShowNumber(c.number);
        }
        // No box stops the user.
        EXPECT_TRUE(dialogs.boxes.empty()) << c.number;
        EXPECT_EQ(page.currentNumber(), -1);
        // Nothing stale: the view and the fields clear, the status line
        // tells why.
        EXPECT_EQ(TextOf(page, kPictureNumber), "");
        EXPECT_FALSE(page.view()->HasPicture());
        EXPECT_EQ(page.view()->StatusText(), c.text);
    }
    // A number no 32-bit field holds is out of range, not picture 0.
    dialogs.boxes.clear();
    ShowNumber(3);
    SetText(page, kNumber, "4294967296");
    QTest::keyClick(Control(page, kNumber), Qt::Key_Return);
    DeliverPosted();
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(page.view()->StatusText(), "读取编号[4294967296]时错误: 编号超出范围[0 - " + std::to_string(last) + "]");
    EXPECT_FALSE(page.view()->HasPicture());

    // The next arrow steps from the number typed: on from a damaged one,
    // round from the nearer end from one out of range.
    const struct {
        std::string typed;
        int key;
        int shown;
    } steps[] = {{"12", Qt::Key_Right, 13}, {"12", Qt::Key_Left, 11}, {"99", Qt::Key_Right, 0}, {"99", Qt::Key_Left, last}};
    for (const auto& s : steps) {
        ShowNumber(3);
        ShowNumber(std::stoi(s.typed));
        ASSERT_FALSE(page.view()->HasPicture()) << s.typed;
        page.view()->viewport()->setFocus();
        QTest::keyClick(page.view()->viewport(), static_cast<Qt::Key>(s.key));
        DeliverPosted();
        EXPECT_EQ(page.currentNumber(), s.shown) << s.typed << " " << s.key;
    }
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(PicturePageTest, FailedPictureWhileSteppingIsToldInTheStatusLineWithoutABox) {
    demo::WriteSampleGame(dir.path());
    Open(dir.folder());
    ui::CGraphicPage& page = PicturePage();
    Choose(page, kDataSets, 0);
    ShowNumber(11);
    QWidget* number = Control(page, kNumber);
    QTest::keyClick(number, Qt::Key_Up);  // 12 is damaged
    DeliverPosted();
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_FALSE(page.view()->HasPicture());
    EXPECT_EQ(page.view()->StatusText(), "读取编号[12]时错误: 解码错误:偏移[4]");
    EXPECT_EQ(TextOf(page, kWidth), "");
    // Stepping on is not blocked.
    QTest::keyClick(number, Qt::Key_Up);
    DeliverPosted();
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(page.currentNumber(), 13);
    EXPECT_TRUE(page.view()->HasPicture());
    EXPECT_NE(TextOf(page, kWidth), "");
}

TEST_F(PicturePageTest, EveryPictureOfADamagedCopyShowsOrSaysWhyWithoutABox) {
    demo::WriteSampleGame(dir.path());
    // Damage: a huge width, a huge height, a data offset past the end, and
    // the data file cut in half.
    const auto index = dir.path() / demo::kSampleArchiveNames[0];
    auto bytes = ReadBytes(index);
    const struct {
        std::size_t record, field;
        std::uint32_t value;
    } patches[] = {{1, 20, 0x7FFFFFFF}, {2, 24, 0x7FFFFFFF}, {4, 4, 0xFFFFFF00}, {5, 20, 0xFFFFFFFF}};
    for (const auto& p : patches)
        if ((p.record + 1) * kIndexRecordSize <= bytes.size())
            std::memcpy(bytes.data() + p.record * kIndexRecordSize + p.field, &p.value, sizeof p.value);
    demo::WriteFile(index, bytes);
    const auto data = dir.path() / demo::kSampleArchiveNames[1];
    std::filesystem::resize_file(data, std::filesystem::file_size(data) / 2);

    Open(dir.folder());
    ui::CGraphicPage& page = PicturePage();
    Choose(page, kDataSets, 0);
    page.view()->SetZoom(16);
    const int count = page.pictureCount();
    ASSERT_GT(count, 5);
    int shown = 0, failed = 0, pastEnd = 0;
    QWidget* number = Control(page, kNumber);
    for (int n = 1; n <= count; ++n) {
        QTest::keyClick(number, Qt::Key_Up);
        DeliverPosted();
        page.grab();  // paints, whatever is on show
        const int expected = n % count;
        ASSERT_EQ(TextOf(page, kNumber), std::to_string(expected));
        if (page.view()->HasPicture()) {
            ++shown;
            EXPECT_EQ(TextOf(page, kWidth), std::to_string(page.view()->picture()->width())) << expected;
            // Past the end of the cut file: shown as the zeros read there,
            // with the index fields, and the status line says it is no true
            // picture.
            const std::string status = page.view()->StatusText();
            if (status.find("数据超出文件末尾") != std::string::npos) {
                ++pastEnd;
                EXPECT_EQ(status.rfind("读取编号[" + std::to_string(expected) + "]时错误: ", 0), 0u) << status;
            }
        } else {
            ++failed;
            EXPECT_EQ(page.view()->StatusText().rfind("读取编号[" + std::to_string(expected) + "]时错误: ", 0), 0u)
                << page.view()->StatusText();
            EXPECT_EQ(TextOf(page, kWidth), "") << expected;
        }
    }
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_GT(shown, 0);
    EXPECT_GE(failed, 3);
    EXPECT_GE(pastEnd, 1);
}

// A game with only base pictures, drawn by a palette file whose first
// colours are red, green and black.
class PictureDrawingTest : public PicturePageTest {
protected:
    void SetUp() override {
        demo::Canvas small(4, 3);
        const std::uint8_t rows[3][4] = {{kRed, 0, kGreen, kBlack}, {kRed, kRed, kRed, kRed}, {kGreen, kGreen, 0, kGreen}};
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) small.Set(x, y, rows[y][x]);
        std::vector<std::uint8_t> own(3 * 19, 0);
        auto colour = [&own](int entry, int r, int g, int b) {
            own[3 * entry] = static_cast<std::uint8_t>(b);
            own[3 * entry + 1] = static_cast<std::uint8_t>(g);
            own[3 * entry + 2] = static_cast<std::uint8_t>(r);
        };
        colour(0, 10, 20, 30);
        colour(kRed, 0, 0, 255);
        colour(kGreen, 255, 255, 0);
        colour(kBlack, 0, 0, 0);
        demo::Canvas large(700, 600);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 700; ++x) large.Set(x, y, (x / 10 + y / 10) % 2 == 0 ? kRed : kGreen);

        demo::PictureArchiveWriter writer;
        writer.Add(demo::MakeInfo(0, 4, 3, -2, -3), demo::MakePictureRecord(1, small.Pixels()));
        writer.Add(demo::MakeInfo(1, 4, 3, -2, -3), demo::MakePictureRecord(2, small.Pixels(), own));
        writer.Add(demo::MakeInfo(2, 700, 600, 0, 0), demo::MakePictureRecord(1, large.Pixels()));
        writer.Save(dir.path() / demo::kSampleArchiveNames[0], dir.path() / demo::kSampleArchiveNames[1]);
        // An edition opens only with all four files: no animations here.
        for (int i : {2, 3}) demo::WriteFile(dir.path() / demo::kSampleArchiveNames[i], {});
        std::vector<std::uint8_t> palette(672, 128);
        const std::uint8_t firsts[] = {0, 0, 255, /* green */ 0, 255, 0, /* black */ 0, 0, 0};
        std::copy(std::begin(firsts), std::end(firsts), palette.begin());
        demo::WriteFile(dir.path() / "BIN" / "PAL" / "only.cgp", palette);
        // A second palette file, whose red is another colour.
        std::vector<std::uint8_t> second(672, 64);
        const std::uint8_t seconds[] = {255, 0, 128, /* green */ 0, 255, 0, /* black */ 0, 0, 0};
        std::copy(std::begin(seconds), std::end(seconds), second.begin());
        demo::WriteFile(dir.path() / "BIN" / "PAL" / "second.cgp", second);
        Open(dir.folder());
        PicturePage();
        Choose(sheet->picturePage(), kDataSets, 0);
    }

    // The picture's pixels as drawn, row by row, from its top-left corner.
    std::vector<std::vector<QRgb>> Drawn(const QImage& image, int x, int y, int w, int h) {
        std::vector<std::vector<QRgb>> pixels(static_cast<std::size_t>(h));
        for (int row = 0; row < h; ++row)
            for (int column = 0; column < w; ++column)
                pixels[static_cast<std::size_t>(row)].push_back(image.pixel(x + column, y + row) & 0xFFFFFF);
        return pixels;
    }
};

constexpr QRgb R = 0xFF0000, G = 0x00FF00, K = 0x000000, B = 0x0000FF, Y = 0xFFFF00, C = 0x0A141E;
// Marks a pixel that shows the view's background.
constexpr QRgb T = 0x1000000;

TEST_F(PictureDrawingTest, PictureSitsAtTheAnchorAndIndexZeroIsTransparentAsInTheExports) {
    ui::CGraphicPage& page = sheet->picturePage();
    widgets::PictureView* view = page.view();
    view->SetZoom(3);
    const struct {
        int number;
        bool transparent;
        std::vector<std::vector<QRgb>> pixels;
    } cases[] = {
        // Index 0 shows the checkerboard; black of any other index is drawn.
        {0, true, {{R, T, G, K}, {R, R, R, R}, {G, G, T, G}}},
        {0, false, {{R, K, G, K}, {R, R, R, R}, {G, G, K, G}}},
        // An own palette's entry 0 is left out, not its colour elsewhere.
        {1, true, {{B, T, Y, K}, {B, B, B, B}, {Y, Y, T, Y}}},
        {1, false, {{B, C, Y, K}, {B, B, B, B}, {Y, Y, C, Y}}},
    };
    for (const auto& c : cases) {
        ShowNumber(c.number);
        auto* box = At<QCheckBox>(page, kTransparent);
        // The box redraws at once, without another load.
        if (box->isChecked() != c.transparent) Click(page, kTransparent);
        EXPECT_EQ(view->indexZeroTransparent(), c.transparent);
        const QImage image = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Offsets -width/2 and -height: centred, bottom edge on the centre line.
        const QPoint origin = view->PictureOrigin();
        EXPECT_EQ(origin, QPoint(image.width() / 2 - 2 * 3, image.height() / 2 - 3 * 3));
        for (int y = 0; y < 3 * 3; ++y)
            for (int x = 0; x < 4 * 3; ++x) {
                QRgb expected = c.pixels[static_cast<std::size_t>(y / 3)][static_cast<std::size_t>(x / 3)];
                if (expected == T) expected = widgets::CheckerColour(origin.x() + x, origin.y() + y);
                ASSERT_EQ(image.pixel(origin.x() + x, origin.y() + y) & 0xFFFFFF, expected)
                    << "picture " << c.number << " transparent " << c.transparent << " at " << x << "," << y;
            }
    }
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(PictureDrawingTest, PictureLargerThanTheViewScrollsToItsFarCorner) {
    ui::CGraphicPage& page = sheet->picturePage();
    widgets::PictureView* view = page.view();
    ShowNumber(2);
    auto expected = [](int px, int py) { return (px / 10 + py / 10) % 2 == 0 ? R : G; };
    QScrollBar* across = view->area()->horizontalScrollBar();
    QScrollBar* down = view->area()->verticalScrollBar();
    const QSize room = view->viewport()->size();
    ASSERT_EQ(across->maximum(), 700 - room.width());
    ASSERT_EQ(down->maximum(), 600 - room.height());
    across->setValue(across->maximum());
    down->setValue(down->maximum());
    const QImage image = view->viewport()->grab().toImage();
    const struct {
        int x, y;  // in the view
    } points[] = {{0, 0}, {room.width() - 1, room.height() - 1}, {room.width() / 2, room.height() / 3}};
    for (const auto& p : points) {
        const int px = p.x + across->maximum(), py = p.y + down->maximum();
        EXPECT_EQ(image.pixel(p.x, p.y) & 0xFFFFFF, expected(px, py)) << px << "," << py;
    }
    // Fitted, the whole picture shows scaled down.
    view->Fit();
    EXPECT_LT(view->scale(), 1.0);
    EXPECT_EQ(across->maximum(), 0);
}

TEST_F(PictureDrawingTest, PaletteChosenOnTheSettingsPageRecoloursThePictureAtOnce) {
    ui::CGraphicPage& page = sheet->picturePage();
    widgets::PictureView* view = page.view();
    ShowNumber(0);
    auto shown = [&] { return view->viewport()->grab().toImage().pixel(view->PictureOrigin()) & 0xFFFFFF; };
    EXPECT_EQ(shown(), R);
    ShowTab(0);
    ASSERT_EQ(Items(SettingsPage(), ui::settings_names::kPalettes), (std::vector<std::string>{"only.cgp", "second.cgp"}));
    Choose(SettingsPage(), ui::settings_names::kPalettes, 1);
    ShowTab(1);
    EXPECT_EQ(shown(), 0x8000FFu);
    // What is shown is what the save writes: the same global palette.
    EXPECT_EQ(sheet->globalPalette()[kRed] & 0xFFFFFF, 0x8000FFu);
}

TEST_F(PictureDrawingTest, ViewTooSmallForThePictureStillWorksAfterGrowing) {
    ui::CGraphicPage& page = sheet->picturePage();
    ShowNumber(0);
    sheet->resize(190, 140);
    DeliverPosted();
    page.grab();  // painting a view without room must not fail
    sheet->resize(800, 700);
    DeliverPosted();
    widgets::PictureView* view = page.view();
    const QImage again = view->viewport()->grab().toImage();
    EXPECT_EQ(again.pixel(view->PictureOrigin()) & 0xFFFFFF, R);
}

TEST_F(PicturePageTest, CommandLineOpensTheWindowAtAPictureForThisRunOnly) {
    demo::WriteSampleGame(dir.path() / "game");
    WriteText(ini, "/nowhere/\r\n");
    auto parsed = viewer::ParseLaunchOptions({(dir.path() / "game").string(), "--dataset", "0", "--picture", "5",
                                              "--zoom", "4"});
    ASSERT_TRUE(std::holds_alternative<viewer::LaunchOptions>(parsed));
    sheet = std::make_unique<ui::CCtrlSheet>(ini, std::get<viewer::LaunchOptions>(parsed));
    sheet->show();
    DeliverPosted();
    ui::CGraphicPage& page = sheet->picturePage();
    EXPECT_EQ(sheet->activeIndex(), 1);
    EXPECT_EQ(page.currentDataSet(), 0);
    EXPECT_EQ(At<QComboBox>(page, kDataSets)->currentIndex(), 0);
    EXPECT_EQ(TextOf(page, kNumber), "5");
    ASSERT_TRUE(page.browser().shown());
    EXPECT_EQ(page.browser().shown()->number, 5);
    EXPECT_EQ(page.view()->scale(), 4);
    EXPECT_TRUE(dialogs.boxes.empty());
    // The folder was used for this run; the settings file keeps its own.
    EXPECT_EQ(CloseAndReadSettings(), "/nowhere/\r\n");
}

TEST_F(PicturePageTest, CommandLineAtAMissingPictureTellsItInTheStatusLine) {
    demo::WriteSampleGame(dir.path());
    auto parsed = viewer::ParseLaunchOptions({dir.folder(), "--picture", "999999", "--zoom", "fit"});
    sheet = std::make_unique<ui::CCtrlSheet>(ini, std::get<viewer::LaunchOptions>(parsed));
    sheet->show();
    DeliverPosted();
    ui::CGraphicPage& page = sheet->picturePage();
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(page.view()->StatusText().rfind("读取编号[999999]时错误: 编号超出范围", 0), 0u);
    EXPECT_TRUE(page.view()->fitting());
}

}  // namespace
}  // namespace kavelo::test
