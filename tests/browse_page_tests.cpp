#include <QElapsedTimer>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "browse_page.h"
#include "file_names.h"
#include "picture_filter.h"
#include "picture_reader.h"
#include "widgets/thumbnail_grid.h"
#include "sample_game.h"
#include "ui_sheet_fixture.h"

namespace kavelo::test {
namespace {

using namespace ui::browse_names;

bool WaitUntil(const std::function<bool()>& done, int milliseconds = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

TEST(MakeThumbnail, FitsTheSquareAndKeepsIndexZeroTransparent) {
    const Palette palette{0x000000, 0x0000FF, 0x00FF00};
    const struct {
        int width, height, size;
        QSize expected;
    } cases[] = {
        {300, 100, 96, {96, 32}},   // shrunk to fit, aspect kept
        {100, 300, 96, {32, 96}},
        {10, 20, 96, {40, 80}},     // enlarged by whole steps
        {60, 60, 96, {60, 60}},     // fits, but not twice: as it is
        {96, 96, 96, {96, 96}},
        {3000, 1500, 96, {96, 48}},  // thinned out first, then shrunk
        {5000, 3, 96, {96, 1}},      // never thinner than a pixel
    };
    for (const auto& c : cases) {
        PictureImage picture;
        picture.info = {};
        picture.info.width = c.width;
        picture.info.height = c.height;
        picture.pixels.assign(static_cast<std::size_t>(c.width * c.height), 1);
        EXPECT_EQ(ui::MakeThumbnail(picture, palette, c.size).size(), c.expected) << c.width << "x" << c.height;
    }
    // Bottom row first: the top row is index 0 (transparent), the bottom
    // row index 2 (green).
    PictureImage picture;
    picture.info = {};
    picture.info.width = 2;
    picture.info.height = 2;
    picture.pixels = {2, 2, 0, 0};
    const QImage image = ui::MakeThumbnail(picture, palette, 2);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 255, 0));
    // A picture without pixels, or fewer than its size says, is no thumbnail.
    picture.pixels.resize(3);
    EXPECT_TRUE(ui::MakeThumbnail(picture, palette, 96).isNull());
    picture.info.width = 0;
    EXPECT_TRUE(ui::MakeThumbnail(picture, palette, 96).isNull());
}

class BrowsePageTest : public SheetTest {
protected:
    // More pictures than one screen shows.
    void SetUp() override {
        demo::SampleOptions options;
        options.basePictures = 2000;
        demo::WriteSampleGame(dir.path() / "game", options);
        Open((dir.path() / "game").string() + "/");
    }
    ui::CBrowsePage& BrowsePage() {
        ShowTab(3);
        return sheet->browsePage();
    }
    widgets::ThumbnailGrid& Grid() { return *sheet->browsePage().grid(); }
    // Chooses the base edition and waits for its first screen.
    ui::CBrowsePage& ShowBase() {
        ui::CBrowsePage& page = BrowsePage();
        Choose(page, kDataSets, 0);
        EXPECT_TRUE(WaitUntil([&] { return Grid().VisibleReady(); }));
        return page;
    }
    void ClickCell(std::int32_t position, Qt::KeyboardModifiers keys = {}) {
        QTest::mouseClick(Grid().viewport(), Qt::LeftButton, keys, Grid().CellRect(position).center());
        DeliverPosted();
    }
};

TEST_F(BrowsePageTest, ShowsThumbnailsOfTheVisibleCellsOnly) {
    ui::CBrowsePage& page = ShowBase();
    const std::int32_t count = PictureCount(sheet->archiveTable(), DataSet::Base);
    EXPECT_EQ(TextOf(page, kCount), std::to_string(count));
    const auto [first, end] = Grid().VisibleRange();
    EXPECT_EQ(first, 0);
    EXPECT_GT(end, 0);
    EXPECT_LT(end, count);
    // The cache holds what is in view and what is just ahead, not the edition.
    EXPECT_GT(Grid().cacheBytes(), 0u);
    EXPECT_LE(Grid().cacheBytes(), viewer::kThumbnailCacheBytes);
    // Painted: the first cell is no longer blank.
    const QImage shot = Grid().viewport()->grab().toImage();
    const QRect cell = Grid().CellRect(0);
    std::set<QRgb> colours;
    for (int y = cell.top(); y < cell.bottom(); ++y)
        for (int x = cell.left(); x < cell.right(); ++x) colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 3u);
    // Scrolled to the end, the last cells are made there too.
    Grid().verticalScrollBar()->setValue(Grid().verticalScrollBar()->maximum());
    EXPECT_TRUE(WaitUntil([&] { return Grid().VisibleReady(); }));
    EXPECT_EQ(Grid().VisibleRange().second, count);
}

TEST_F(BrowsePageTest, FilterNarrowsTheGridAndTellsMistakesBesideIt) {
    ui::CBrowsePage& page = ShowBase();
    const std::string all = TextOf(page, kCount);
    TypeAndEnter(page, kFilter, "index=3..5 or index=40");
    EXPECT_EQ(TextOf(page, kCount), "4 / " + all);
    EXPECT_EQ(TextOf(page, kFilterError), "");
    EXPECT_EQ(Grid().VisibleRange(), std::make_pair(0, 4));
    EXPECT_TRUE(WaitUntil([&] { return Grid().VisibleReady(); }));

    TypeAndEnter(page, kFilter, "index=3..");
    EXPECT_EQ(TextOf(page, kFilterError).rfind("第 10 列：", 0), 0u) << TextOf(page, kFilterError);
    EXPECT_EQ(TextOf(page, kCount), "4 / " + all);
    // Typing filters by itself after a pause.
    Type(page, kFilter, "index<2");
    EXPECT_TRUE(WaitUntil([&] { return TextOf(page, kCount) == "2 / " + all; }, 3000));
    EXPECT_EQ(TextOf(page, kFilterError), "");
}

TEST_F(BrowsePageTest, FiltersOnDataHeadersAreListedOffTheWindowsThreadAndStaleListingsDropped) {
    ui::CBrowsePage& page = ShowBase();
    const std::string all = TextOf(page, kCount);
    const std::string header = "paletteLength=0 and index<1500";
    const auto expected = viewer::MakeListing(
        sheet->archiveTable(), {DataSet::Base, std::make_shared<const PictureFilter>(PictureFilter::Parse(header)), 1});
    ASSERT_TRUE(expected.error.empty());
    ASSERT_GT(expected.matches.size(), 0u);

    // The page lists when the scan comes back, with what the model lists.
    TypeAndEnter(page, kFilter, header);
    EXPECT_TRUE(WaitUntil([&] { return !sheet->browsePage().model().listing(); }));
    EXPECT_EQ(TextOf(page, kCount), std::to_string(expected.matches.size()) + " / " + all);
    EXPECT_EQ(sheet->browsePage().model().matches(), expected.matches);

    // Another filter typed before a scan comes back wins, whichever ends
    // first; so does another folder.
    for (const bool reopen : {false, true}) {
        TypeAndEnter(page, kFilter, "version>=0");
        if (reopen) {
            // A copy of the game: another folder with the same pictures.
            std::filesystem::copy(dir.path() / "game", dir.path() / "again", std::filesystem::copy_options::recursive);
            SettingsPage().ApplyFolder((dir.path() / "again").string() + "/");
            DeliverPosted();
            EXPECT_EQ(TextOf(page, kCount), "");
            Choose(page, kDataSets, 0);
        }
        TypeAndEnter(page, kFilter, "index<3");
        QTest::qWait(200);
        DeliverPosted();
        EXPECT_FALSE(sheet->browsePage().model().listing());
        EXPECT_EQ(TextOf(page, kCount), "3 / " + all) << reopen;
    }
}

TEST_F(BrowsePageTest, DoubleClickShowsThePictureOnThePicturePage) {
    ui::CBrowsePage& page = ShowBase();
    TypeAndEnter(page, kFilter, "index>=7");
    QTest::mouseDClick(Grid().viewport(), Qt::LeftButton, {}, Grid().CellRect(2).center());
    DeliverPosted();
    EXPECT_EQ(sheet->activePage(), &sheet->picturePage());
    EXPECT_EQ(sheet->picturePage().currentDataSet(), 0);
    EXPECT_EQ(sheet->picturePage().currentNumber(), 9);
    EXPECT_TRUE(sheet->picturePage().browser().HasPicture());
}

TEST_F(BrowsePageTest, SavesTheSelectionInTheChosenFormat) {
    ui::CBrowsePage& page = ShowBase();
    // Nothing selected: told so, no dialog.
    Click(page, kSave);
    FinishBatch();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(dialogs.dialogNames.empty());

    ClickCell(1);
    ClickCell(3, Qt::ShiftModifier);
    ClickCell(7, Qt::ControlModifier);
    ClickCell(2, Qt::ControlModifier);
    EXPECT_EQ(TextOf(page, kSelection), "已选 3 幅");

    const std::string out = dir.folder() + "out";
    std::string shownCount;
    dialogs.onDialog = [&](QDialog& dialog) {
        shownCount = At<QWidget>(dialog, ui::save_names::kCount)->isVisible() ? "visible" : "hidden";
        SetText(dialog, ui::save_names::kFolder, out);
        SetText(dialog, ui::save_names::kPrefix, "S");
        Choose(dialog, ui::save_names::kFormat, 1);  // PNG
        Click(dialog, ui::save_names::kSave);
    };
    Click(page, kSave);
    FinishBatch();
    EXPECT_EQ(shownCount, "hidden");
    EXPECT_EQ(dialogs.boxes.size(), 1u) << dialogs.boxes.back().text;
    std::set<std::string> files, expected;
    for (const auto& entry : std::filesystem::directory_iterator(out)) files.insert(entry.path().filename().string());
    for (int n : {1, 3, 7})
        expected.insert(std::filesystem::path(PictureBaseName(out + "/", "S", DataSet::Base, n) + ".png").filename().string());
    EXPECT_EQ(files, expected);

    // Ctrl+A takes everything the filter lets through.
    TypeAndEnter(page, kFilter, "index=20..29");
    Grid().setFocus();
    QTest::keyClick(&Grid(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(TextOf(page, kSelection), "已选 10 幅");
    EXPECT_EQ(sheet->browsePage().model().Selected().front(), 20);
}

TEST_F(BrowsePageTest, CtrlWheelChangesTheThumbnailSize) {
    ShowBase();
    const int before = Grid().thumbSize();
    QWheelEvent wheel(QPointF(10, 10), Grid().viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 240),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(Grid().viewport(), &wheel);
    EXPECT_EQ(Grid().thumbSize(), viewer::StepThumbSize(before, 2));
    EXPECT_TRUE(WaitUntil([&] { return Grid().VisibleReady(); }));
}

TEST_F(SheetTest, CommandLineOpensTheBrowsePageOnItsEdition) {
    demo::WriteSampleGame(dir.path() / "game");
    viewer::LaunchOptions options;
    options.gameFolder = (dir.path() / "game").string() + "/";
    options.page = viewer::StartPage::Browse;
    options.dataSet = DataSet::Ex;
    sheet = std::make_unique<ui::CCtrlSheet>(ini, options);
    sheet->show();
    DeliverPosted();
    EXPECT_EQ(sheet->activePage(), &sheet->browsePage());
    EXPECT_EQ(sheet->browsePage().model().edition(), 1);
    EXPECT_EQ(sheet->browsePage().model().size(), PictureCount(sheet->archiveTable(), DataSet::Ex));
}

}  // namespace
}  // namespace kavelo::test
