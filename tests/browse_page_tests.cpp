#include <QElapsedTimer>
#include <QScrollBar>
#include <QHelpEvent>
#include <QToolTip>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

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

TEST(MakeThumbnail, FitsTheSquareAndKeepsIndexZeroTransparent) {
    const Palette palette{0x000000, 0x0000FF, 0x00FF00};
    // ratio: the screen's pixels per pixel of the window; the thumbnail is
    // made in the screen's pixels, each picture pixel a whole number of them.
    const struct {
        int width, height, size;
        double ratio;
        QSize expected;
    } cases[] = {
        {300, 100, 96, 1.0, {96, 32}},   // shrunk to fit, aspect kept
        {100, 300, 96, 1.0, {32, 96}},
        // One scale for the grid: 1:1 in the starting square, whatever fits
        // more than twice; 2:1 from a square twice as large, for small and
        // large sprites alike, unless that would not fit.
        {10, 20, 96, 1.0, {10, 20}},
        {60, 60, 96, 1.0, {60, 60}},
        {96, 96, 96, 1.0, {96, 96}},
        {64, 47, 192, 1.0, {128, 94}},
        {87, 91, 192, 1.0, {174, 182}},
        {10, 20, 256, 1.0, {20, 40}},
        {100, 100, 192, 1.0, {100, 100}},  // 2:1 would not fit: the largest whole scale that does
        {200, 100, 192, 1.0, {192, 96}},
        {3000, 1500, 96, 1.0, {96, 48}},  // thinned out first, then shrunk
        {5000, 3, 96, 1.0, {96, 1}},      // never thinner than a pixel
        // At a display scaling: the nearest whole number of screen pixels.
        {10, 20, 96, 1.5, {20, 40}},      // 1.5 screen pixels a pixel: two
        {60, 60, 96, 1.5, {120, 120}},    // the square is 144 screen pixels
        {100, 100, 96, 1.5, {100, 100}},  // two would not fit
        {10, 20, 96, 1.25, {10, 20}},
        {10, 20, 96, 2.0, {20, 40}},
        {10, 20, 192, 2.0, {40, 80}},
        {300, 100, 96, 1.5, {144, 48}},   // shrunk to the square's screen pixels
    };
    for (const auto& c : cases) {
        PictureImage picture;
        picture.info = {};
        picture.info.width = c.width;
        picture.info.height = c.height;
        picture.pixels.assign(static_cast<std::size_t>(c.width * c.height), 1);
        const QImage image = ui::MakeThumbnail(picture, palette, c.size, c.ratio);
        EXPECT_EQ(image.size(), c.expected) << c.width << "x" << c.height << " at " << c.ratio;
        EXPECT_EQ(image.devicePixelRatio(), c.ratio);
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

// Every pixel of a thumbnail is a whole number of the screen's pixels, at
// any display scaling (ctest runs this again at 150 %): along a row of the
// square, every run of one colour but the first and last is a multiple of
// that number (the checkerboard's squares too).
TEST_F(BrowsePageTest, ThumbnailPixelsAreWholeScreenPixelsAtAnyScaling) {
    ui::CBrowsePage& page = ShowBase();
    TypeAndEnter(page, kFilter, "index=3");
    ASSERT_TRUE(WaitUntil([&] { return Grid().VisibleReady(); }));
    const QImage shot = Grid().viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const double ratio = Grid().viewport()->devicePixelRatioF();
    const int each = std::max(1, static_cast<int>(std::lround(viewer::ThumbScale(viewer::kDefaultThumbSize) * ratio)));
    const QRect cell = Grid().CellRect(0), square = Grid().SquareRect(0);
    const int top = static_cast<int>(std::lround(square.top() * ratio));
    const int left = static_cast<int>(std::lround(cell.left() * ratio));
    const int right = static_cast<int>(std::lround((cell.right() + 1) * ratio));
    int checked = 0;
    for (int y = top; y < static_cast<int>(std::lround((square.bottom() + 1) * ratio)); ++y) {
        std::vector<int> runs{1};
        for (int x = left + 1; x < right; ++x) {
            if (shot.pixel(x, y) == shot.pixel(x - 1, y)) ++runs.back();
            else runs.push_back(1);
        }
        for (std::size_t i = 1; i + 1 < runs.size(); ++i, ++checked)
            ASSERT_EQ(runs[i] % each, 0) << "row " << y << ", run " << i << " of " << runs.size();
    }
    EXPECT_GT(checked, 100);
}

TEST_F(BrowsePageTest, FilterNarrowsTheGridAndTellsMistakesBesideIt) {
    ui::CBrowsePage& page = ShowBase();
    const std::string all = TextOf(page, kCount);
    TypeAndEnter(page, kFilter, "index=3..5 or index=40");
    EXPECT_EQ(TextOf(page, kCount), "4 / " + all);
    EXPECT_EQ(TextOf(page, kFilterError), "");
    EXPECT_EQ(Grid().VisibleRange(), std::make_pair(0, 4));
    EXPECT_TRUE(WaitUntil([&] { return Grid().VisibleReady(); }));

    // A mistake leaves the grid as it was, and says whose results it shows.
    TypeAndEnter(page, kFilter, "index=3..");
    const std::string error = TextOf(page, kFilterError);
    EXPECT_EQ(error.rfind("第 10 列：", 0), 0u) << error;
    EXPECT_NE(error.find("；显示的是上一个有效筛选“index=3..5 or index=40”的结果"), std::string::npos) << error;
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
            // The page chose its first edition again, in the new folder.
            EXPECT_EQ(At<QComboBox>(page, kDataSets)->currentIndex(), 0);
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
    // Said beside the selection, with a link that opens the folder.
    const std::string written = out + ui::kFolderSeparator;
    EXPECT_NE(TextOf(page, kSaveNote).find("已向" + written + "写入3个文件"), std::string::npos) << TextOf(page, kSaveNote);
    Q_EMIT At<QLabel>(page, kSaveNote)->linkActivated("folder");
    EXPECT_EQ(dialogs.openedFolders, std::vector<std::string>{written});

    // A batch that fails on its way says where and how many files it wrote
    // before: here the second file's name is taken by a folder.
    const std::string blocked = dir.folder() + "blocked";
    std::filesystem::create_directories(PictureBaseName(blocked + ui::kFolderSeparator, "S", DataSet::Base, 3) + ".png");
    dialogs.onDialog = [&](QDialog& dialog) {
        SetText(dialog, ui::save_names::kFolder, blocked);
        Click(dialog, ui::save_names::kSave);
    };
    Click(page, kSave);
    FinishBatch();
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes.back().text.rfind("保存图片[3]时出错: ", 0), 0u) << dialogs.boxes.back().text;
    EXPECT_NE(dialogs.boxes.back().text.find("此前已向" + blocked + ui::kFolderSeparator + "写入1个文件。"), std::string::npos)
        << dialogs.boxes.back().text;
    EXPECT_EQ(TextOf(page, kSaveNote), "");

    // Ctrl+A takes everything the filter lets through.
    TypeAndEnter(page, kFilter, "index=20..29");
    Grid().setFocus();
    QTest::keyClick(&Grid(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(TextOf(page, kSelection), "已选 10 幅");
    EXPECT_EQ(sheet->browsePage().model().Selected().front(), 20);
}

TEST_F(BrowsePageTest, KeysMoveTheCurrentCellExtendWithShiftToggleWithSpaceAndOpenWithEnter) {
    ui::CBrowsePage& page = ShowBase();
    widgets::ThumbnailGrid& grid = Grid();
    const int perRow = grid.viewport()->width() / grid.CellRect(0).width();
    const int rows = grid.viewport()->height() / grid.CellRect(0).height();
    ASSERT_GE(perRow, 2);
    ASSERT_GE(rows, 1);
    const std::int32_t last = page.model().size() - 1;
    grid.setFocus();
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::int32_t current;
        std::vector<std::int32_t> selected;
    } steps[] = {
        {Qt::Key_Right, {}, 0, {0}},  // the first key starts at the first in view
        {Qt::Key_Right, {}, 1, {1}},
        {Qt::Key_Down, {}, 1 + perRow, {1 + perRow}},
        {Qt::Key_Left, Qt::ShiftModifier, perRow, {perRow, 1 + perRow}},
        {Qt::Key_Up, Qt::ShiftModifier, 0, {}},  // filled in below: 0 .. 1 + perRow
        {Qt::Key_Right, Qt::ControlModifier, 1, {}},  // moves without selecting
        {Qt::Key_Space, {}, 1, {}},                   // unselects 1
        {Qt::Key_PageDown, {}, 1 + perRow * rows, {1 + perRow * rows}},
        {Qt::Key_PageUp, {}, 1, {1}},
        {Qt::Key_End, {}, last, {last}},
        {Qt::Key_Home, Qt::ShiftModifier, 0, {}},  // everything
    };
    std::vector<std::int32_t> all(static_cast<std::size_t>(last + 1));
    for (std::int32_t n = 0; n <= last; ++n) all[static_cast<std::size_t>(n)] = page.model().NumberAt(n);
    std::vector<std::int32_t> upToRow;
    for (std::int32_t n = 0; n <= 1 + perRow; ++n) upToRow.push_back(page.model().NumberAt(n));
    std::vector<std::int32_t> withoutOne = upToRow;
    withoutOne.erase(withoutOne.begin() + 1);
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const auto& s = steps[i];
        QTest::keyClick(&grid, static_cast<Qt::Key>(s.key), s.modifiers);
        std::vector<std::int32_t> expected;
        for (const std::int32_t position : s.selected) expected.push_back(page.model().NumberAt(position));
        if (i == 4 || i == 5) expected = upToRow;
        if (i == 6) expected = withoutOne;
        if (i == 10) expected = all;
        EXPECT_EQ(page.model().focus(), s.current) << "step " << i;
        EXPECT_EQ(page.model().Selected(), expected) << "step " << i;
        // The current cell is in view.
        const QRect cell = grid.CellRect(s.current);
        EXPECT_TRUE(grid.viewport()->rect().contains(cell)) << "step " << i;
    }
    EXPECT_EQ(TextOf(page, kSelection), "已选 " + std::to_string(last + 1) + " 幅");
    QTest::keyClick(&grid, Qt::Key_Right);
    QTest::keyClick(&grid, Qt::Key_Return);
    DeliverPosted();
    EXPECT_EQ(sheet->activePage(), &sheet->picturePage());
    EXPECT_EQ(sheet->picturePage().currentNumber(), 1);
}

TEST_F(BrowsePageTest, ACellsTooltipGivesItsPicturesIndexFields) {
    ui::CBrowsePage& page = ShowBase();
    TypeAndEnter(page, kFilter, "index>=3");
    const QRect cell = Grid().CellRect(0);
    QHelpEvent help(QEvent::ToolTip, cell.center(), Grid().viewport()->mapToGlobal(cell.center()));
    QCoreApplication::sendEvent(Grid().viewport(), &help);
    const std::string tip = QToolTip::text().toStdString();
    PictureInfo info{};
    std::vector<std::uint8_t> record;
    ReadPictureRecord(sheet->archiveTable(), DataSet::Base, 3, info, record);
    std::set<std::string> lines;
    for (const QString& line : QToolTip::text().split('\n')) lines.insert(line.toStdString());
    for (const std::string& line : {std::string("index 3"), "width " + std::to_string(info.width),
                                    "height " + std::to_string(info.height), "offsetX " + std::to_string(info.offsetX),
                                    "mapNumber " + std::to_string(info.mapNumber)})
        EXPECT_TRUE(lines.count(line)) << line << " in " << tip;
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
