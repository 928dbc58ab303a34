#include "canvas.h"
#include "picture_reader.h"
#include "picture_writer.h"
#include "sample_game.h"
#include "ui_sheet_fixture.h"

namespace kavelo::test {
namespace {

using namespace ui::picture_ids;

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
    EXPECT_EQ(At<platform::ComboBox>(page, kDataSets)->GetCurSel(), -1);

    // Enter before a DataSet is chosen loads nothing.
    ShowNumber(0);
    EXPECT_EQ(page.currentNumber(), -1);

    const struct {
        int set, number;
        std::vector<std::string> texts;  // 1013 to 1021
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
        for (int id = kPictureNumber; id <= kPalette; ++id) shown.push_back(TextOf(page, id));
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

    // The same number in another DataSet is another picture.
    Choose(page, kDataSets, 2);
    EXPECT_EQ(TextOf(page, kMapNumber), "1000");  // shown until asked
    ShowNumber(0);
    EXPECT_EQ(TextOf(page, kMapNumber), "1200");

    // After a new folder is applied nothing is chosen; choosing the same
    // edition again takes the count of the archives now open.
    ShowTab(0);
    Type(SettingsPage(), ui::settings_ids::kFolder, (dir.path() / "second").string());
    Click(SettingsPage(), platform::kIdOk);
    ShowTab(1);
    EXPECT_EQ(At<platform::ComboBox>(page, kDataSets)->GetCurSel(), -1);
    EXPECT_EQ(page.currentDataSet(), -1);
    ShowNumber(1);
    EXPECT_EQ(TextOf(page, kMapNumber), "1200");  // nothing chosen, nothing loaded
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
    QWidget* number = page.GetDlgItem(kNumber);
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

TEST_F(PicturePageTest, FailuresShowTheNumberAndTheReadersTextUnderTheProgramsName) {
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
            page.SetDlgItemText(kNumber, std::to_string(c.number));
            QTest::keyClick(page.GetDlgItem(kNumber), Qt::Key_Return);
            DeliverPosted();
        } else {
            ShowNumber(c.number);
        }
        ASSERT_EQ(dialogs.boxes.size(), 1u) << c.number;
        EXPECT_EQ(dialogs.boxes[0].text, c.text);
        EXPECT_EQ(dialogs.boxes[0].caption, "kavelo");
        EXPECT_EQ(page.currentNumber(), -1);
        // The texts keep the last picture shown.
        EXPECT_EQ(TextOf(page, kPictureNumber), "3");
    }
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

constexpr QRgb R = 0xFF0000, G = 0x00FF00, K = 0x000000, W = 0xFFFFFF, B = 0x0000FF, Y = 0xFFFF00, C = 0x0A141E;

TEST_F(PictureDrawingTest, PictureSitsAtTheAnchorAndTheColourKeyFollowsItsPalette) {
    ui::CGraphicPage& page = sheet->picturePage();
    const struct {
        int number;
        bool transparent;
        std::vector<std::vector<QRgb>> pixels;
    } cases[] = {
        // Without an own palette black is the key, whatever its index.
        {0, true, {{R, W, G, W}, {R, R, R, R}, {G, G, W, G}}},
        {0, false, {{R, K, G, K}, {R, R, R, R}, {G, G, K, G}}},
        // With one, the colour of its entry 0 is the key; its black is drawn.
        {1, true, {{B, W, Y, K}, {B, B, B, B}, {Y, Y, W, Y}}},
        {1, false, {{B, C, Y, K}, {B, B, B, B}, {Y, Y, C, Y}}},
    };
    for (const auto& c : cases) {
        ShowNumber(c.number);
        auto* box = At<platform::CheckBox>(page, kTransparent);
        if (box->GetCheck() != c.transparent) Click(page, kTransparent);
        const QImage image = Render(page);
        const platform::Rect frame = page.frameRect();
        // Offsets -width/2 and -height: centred, bottom edge on the centre line.
        const int x = (frame.left + frame.right) / 2 - 2;
        const int y = (frame.top + frame.bottom) / 2 - 3;
        EXPECT_EQ(Drawn(image, x, y, 4, 3), c.pixels) << "picture " << c.number << " transparent " << c.transparent;
        // The dotted outline starts with three drawn pixels.
        EXPECT_EQ(Drawn(image, x - 1, y - 1, 6, 1), (std::vector<std::vector<QRgb>>{{K, K, K, W, W, W}}));
        // The frame: a black outline filled white.
        EXPECT_EQ(image.pixel(frame.left, frame.top) & 0xFFFFFF, K);
        EXPECT_EQ(image.pixel(frame.left + 1, frame.top + 1) & 0xFFFFFF, W);
    }
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(PictureDrawingTest, PictureLargerThanTheFrameIsCutAtItsRightAndBottom) {
    ui::CGraphicPage& page = sheet->picturePage();
    ShowNumber(2);
    const QImage image = Render(page);
    const platform::Rect frame = page.frameRect();
    ASSERT_LT(frame.Width(), 700);
    ASSERT_LT(frame.Height(), 600);
    const int x = frame.left + 2, y = frame.top + 2;
    const int w = frame.right - x - 1, h = frame.bottom - y - 1;
    auto expected = [](int px, int py) { return (px / 10 + py / 10) % 2 == 0 ? R : G; };
    const struct {
        int px, py;
    } points[] = {{0, 0}, {11, 3}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {w / 2, h / 3}};
    for (const auto& p : points)
        EXPECT_EQ(image.pixel(x + p.px, y + p.py) & 0xFFFFFF, expected(p.px, p.py)) << p.px << "," << p.py;
    // Nothing of the picture past the frame.
    for (int py : {y, y + h / 2}) {
        const QRgb outside = image.pixel(frame.right + 1, py) & 0xFFFFFF;
        EXPECT_TRUE(outside != R && outside != G) << py;
    }
}

TEST_F(PictureDrawingTest, FrameSmallerThanTheInsetDrawsNoPicture) {
    ui::CGraphicPage& page = sheet->picturePage();
    ShowNumber(0);
    sheet->resize(190, 140);
    DeliverPosted();
    ASSERT_LT(page.frameRect().Width(), 3);
    const QImage image = Render(page);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y) & 0xFFFFFF;
            ASSERT_TRUE(pixel != R && pixel != G) << x << "," << y;
        }
    sheet->resize(800, 700);
    DeliverPosted();
    const QImage again = Render(page);
    const platform::Rect frame = page.frameRect();
    EXPECT_EQ(again.pixel((frame.left + frame.right) / 2 - 2, (frame.top + frame.bottom) / 2 - 2) & 0xFFFFFF, R);
}

}  // namespace
}  // namespace kavelo::test
