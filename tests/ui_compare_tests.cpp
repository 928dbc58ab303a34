// The browse page's comparison in the window: badges on the thumbnails of
// what changed, the filter's status field, the picture page's blink between
// the old and the new version, a snapshot and damaged other sides, and
// other folders opened while a comparison is made.
#include <QAction>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "animation_writer.h"
#include "browse_page.h"
#include "comparison_side.h"
#include "picture_blink.h"
#include "picture_writer.h"
#include "sample_game.h"
#include "snapshot.h"
#include "ui_sheet_fixture.h"
#include "widgets/colour_scheme.h"
#include "widgets/thumbnail_grid.h"

namespace kavelo::test {
namespace {

using namespace ui::browse_names;

// One picture of a test game: 4 × 3 of colour 16 + k at offsets (-2, -3),
// unless changed.
struct PictureSpec {
    std::vector<std::uint8_t> pixels;
    PictureInfo info;
    std::vector<std::uint8_t> palette;  // its own (version 3), when not empty
    bool damaged = false;
};

std::vector<std::uint8_t> OwnPalette(std::uint8_t red) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 256; ++i) bytes.insert(bytes.end(), {static_cast<std::uint8_t>(i), 40, red});
    return bytes;
}

std::vector<PictureSpec> OldPictures() {
    std::vector<PictureSpec> pictures;
    for (int k = 0; k < 8; ++k) {
        PictureSpec p;
        p.pixels.assign(12, static_cast<std::uint8_t>(16 + k));
        p.info = demo::MakeInfo(k, 4, 3, -2, -3, 100 + k);
        if (k == 2) p.palette = OwnPalette(10);
        pictures.push_back(p);
    }
    return pictures;
}

// The update of OldPictures: 1 redrawn in one pixel (the top left one),
// 2 in another palette of its own, 3 on another map number, 8 added.
std::vector<PictureSpec> NewPictures() {
    std::vector<PictureSpec> pictures = OldPictures();
    pictures[1].pixels[8] = 30;  // stored bottom row first: row 0, column 0
    pictures[2].palette = OwnPalette(200);
    pictures[3].info = demo::MakeInfo(3, 4, 3, -2, -3, 999);
    PictureSpec added;
    added.pixels.assign(12, 24);
    added.info = demo::MakeInfo(8, 4, 3, -2, -3, 108);
    pictures.push_back(added);
    return pictures;
}

void WriteGame(const std::filesystem::path& root, const std::vector<PictureSpec>& specs) {
    demo::PictureArchiveWriter pictures;
    for (const auto& p : specs) {
        if (p.damaged) {
            // An invalid command after a good one.
            pictures.Add(p.info, demo::MakeRecordFromStream(1, {0x01, 0x10, 0x35, 0x00}));
            continue;
        }
        pictures.Add(p.info, demo::MakePictureRecord(p.palette.empty() ? 1 : 3, p.pixels, p.palette));
    }
    pictures.Save(root / demo::kSampleArchiveNames[0], root / demo::kSampleArchiveNames[1]);
    demo::AnimationArchiveWriter animations(SequenceHeaderSize(DataSet::Base));
    for (std::int32_t i = 0; i < RecordBase(DataSet::Base); ++i) animations.AddIndexOnly(i, 0, 0);
    animations.Save(root / demo::kSampleArchiveNames[2], root / demo::kSampleArchiveNames[3]);
    // Every colour of the palette file its own.
    std::vector<std::uint8_t> palette(672);
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(i * 7);
    demo::WriteFile(root / "BIN" / "PAL" / "only.cgp", palette);
}

// The fingerprints of every edition of a folder in a snapshot file, and
// the pictures themselves when kept.
void WriteSnapshotOf(const std::filesystem::path& folder, const std::filesystem::path& file, bool pictures = false) {
    auto side = ComparisonSide::Open(folder);
    Snapshot snapshot;
    snapshot.palette = side->paletteName();
    for (int d = 0; d < kDataSetCount; ++d) {
        snapshot.editions.push_back(side->Fingerprints(static_cast<DataSet>(d), 1));
        snapshot.pictures.push_back(pictures ? KeepPictures(side->table(), side->global(), snapshot.editions.back())
                                             : SnapshotPictures{});
    }
    WriteSnapshot(file, snapshot);
}

class CompareInWindowTest : public SheetTest {
protected:
    void SetUp() override {
        WriteGame(dir.path() / "old", OldPictures());
        WriteGame(dir.path() / "new", NewPictures());
        Open((dir.path() / "new").string() + "/");
    }
    ui::CBrowsePage& Page() { return sheet->browsePage(); }
    widgets::ThumbnailGrid& Grid() { return *Page().grid(); }
    ui::CBrowsePage& ShowBase() {
        ShowTab(3);
        Choose(Page(), kDataSets, 0);
        EXPECT_TRUE(WaitUntil([&] { return Grid().VisibleReady(); }));
        return Page();
    }
    // Chooses the other side through the button's menu, as the user does,
    // and waits for the comparison to end one way or the other.
    void CompareWith(const char* choice, const std::filesystem::path& other) {
        if (std::string(choice) == kCompareFolder)
            dialogs.folderAnswer = other.string();
        else
            dialogs.fileAnswer = other.string();
        auto* action = Page().findChild<QAction*>(choice);
        ASSERT_NE(action, nullptr);
        action->trigger();
        EXPECT_TRUE(WaitUntil([&] { return !Page().comparing(); }));
        DeliverPosted();
    }
    // The badge kinds of the grid's first count positions.
    std::vector<std::optional<widgets::BadgeKind>> Badges(int count) {
        std::vector<std::optional<widgets::BadgeKind>> kinds;
        for (int p = 0; p < count; ++p) {
            const auto badge = Grid().BadgeAt(p);
            kinds.push_back(badge ? std::optional(badge->kind) : std::nullopt);
        }
        return kinds;
    }
    ui::CGraphicPage& ShowPicture(std::int32_t number) {
        ShowTab(1);
        sheet->picturePage().OpenAt(DataSet::Base, number);
        DeliverPosted();
        return sheet->picturePage();
    }
    static void PressB(ui::CGraphicPage& page) {
        QTest::keyClick(page.view()->viewport(), Qt::Key_B);
        DeliverPosted();
    }
    // The colour index of the picture on show at a pixel from its top left.
    static int IndexOnShow(ui::CGraphicPage& page, int x, int y) {
        return page.view()->picture()->indexed().pixelIndex(x, y);
    }
};

using widgets::BadgeKind;
const std::vector<std::optional<BadgeKind>> kFolderBadges = {
    std::nullopt, BadgeKind::Pixels, BadgeKind::Palette, BadgeKind::Fields, std::nullopt,
    std::nullopt, std::nullopt,      std::nullopt,       BadgeKind::Added};

TEST_F(CompareInWindowTest, BadgesTheChangedThumbnailsAndTheFilterTakesTheStatus) {
    ui::CBrowsePage& page = ShowBase();
    EXPECT_FALSE(Control(page, kComparison)->isVisible());
    CompareWith(kCompareFolder, dir.path() / "old");
    ASSERT_NE(page.comparison(), nullptr);
    EXPECT_EQ(Badges(9), kFolderBadges);
    // The first choice starts beside the open game folder, a later one at
    // the side compared with.
    ASSERT_EQ(dialogs.folderStarts.size(), 1u);
    EXPECT_EQ(dialogs.folderStarts[0], Utf8FromPath(dir.path()));
    CompareWith(kCompareFolder, dir.path() / "old");
    EXPECT_EQ(dialogs.folderStarts.back(), (dir.path() / "old").string());
    // Drawn over the top right corner of the thumbnail, in its kind's colour.
    ASSERT_TRUE(WaitUntil([&] { return Grid().VisibleReady(); }));
    const QImage shot = Grid().viewport()->grab().toImage();
    for (const int position : {1, 8}) {
        const QRect box = Grid().BadgeRect(position);
        ASSERT_TRUE(Grid().CellRect(position).contains(box));
        const QColor fill = widgets::BadgeColoursFor(Grid().BadgeAt(position)->kind, Grid().palette()).fill;
        EXPECT_EQ(shot.pixelColor(box.left() + 1, box.center().y()).rgb(), fill.rgb()) << position;
    }
    EXPECT_EQ(Grid().BadgeRect(0), QRect());
    // A badged thumbnail's tooltip tells what changed under the index fields.
    const std::string fields = Grid().ToolTipText(3).toStdString();
    EXPECT_NE(fields.find("对比：只有字段改变\nmapNumber: "), std::string::npos) << fields;
    EXPECT_NE(fields.find(" → 999"), std::string::npos) << fields;
    EXPECT_EQ(Grid().ToolTipText(0).toStdString().find("对比"), std::string::npos);
    // The line says against what, and what was found.
    const std::string line = TextOf(page, kComparison);
    EXPECT_NE(line.find((dir.path() / "old").string()), std::string::npos) << line;
    EXPECT_NE(line.find("新增 1，像素 1，调色板 1，字段 1，损坏 0，删除 0"), std::string::npos) << line;

    const struct {
        const char* filter;
        const char* count;
    } filters[] = {{"status>0", "4 / 9"}, {"status=pixels", "1 / 9"}, {"status>=palette and status!=added", "2 / 9"},
                   {"status=same", "5 / 9"}};
    for (const auto& f : filters) {
        TypeAndEnter(page, kFilter, f.filter);
        EXPECT_EQ(TextOf(page, kCount), f.count) << f.filter;
        EXPECT_EQ(TextOf(page, kFilterError), "") << f.filter;
    }
    TypeAndEnter(page, kFilter, "status>0");
    EXPECT_EQ(page.model().matches(), (std::vector<std::int32_t>{1, 2, 3, 8}));
    EXPECT_EQ(Grid().BadgeAt(3)->kind, BadgeKind::Added);

    // Ending it: no badges, and a filter over the status gives way to all.
    Page().findChild<QAction*>(kEndComparison)->trigger();
    DeliverPosted();
    EXPECT_EQ(page.comparison(), nullptr);
    EXPECT_FALSE(Grid().BadgeAt(0));
    EXPECT_EQ(TextOf(page, kCount), "9");
    EXPECT_NE(TextOf(page, kFilterError), "");
    EXPECT_FALSE(Control(page, kComparison)->isVisible());
    EXPECT_FALSE(Page().findChild<QAction*>(kEndComparison)->isEnabled());
}

TEST_F(CompareInWindowTest, BlinkShowsTheOldAndTheNewVersionWithTheDifferingPixelsMarked) {
    ShowBase();
    CompareWith(kCompareFolder, dir.path() / "old");
    ui::CGraphicPage& page = ShowPicture(1);
    ASSERT_EQ(page.blinkKind(), viewer::BlinkKind::Blink);
    widgets::PictureView& view = *page.view();
    EXPECT_EQ(IndexOnShow(page, 0, 0), 30);
    ASSERT_TRUE(view.HasMarks());
    // The one pixel that differs is marked, and drawn tinted.
    EXPECT_EQ(view.marks().size(), QSize(4, 3));
    EXPECT_NE(qAlpha(view.marks().pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(view.marks().pixel(1, 0)), 0);
    EXPECT_EQ(view.StatusText().rfind(viewer::BlinkText(viewer::BlinkKind::Blink, false, 1), 0), 0u) << view.StatusText();

    PressB(page);
    EXPECT_TRUE(page.showingOld());
    EXPECT_EQ(IndexOnShow(page, 0, 0), 17);
    EXPECT_TRUE(view.HasMarks());
    EXPECT_EQ(view.StatusText().rfind(viewer::BlinkText(viewer::BlinkKind::Blink, true, 1), 0), 0u) << view.StatusText();
    // Painted: the marked pixel differs from its unmarked neighbour of the
    // same colour index, in the screen's own pixels.
    view.SetZoom(8);
    DeliverPosted();
    const QImage shot = view.viewport()->grab().toImage();
    const QPoint origin = view.PictureOrigin();
    const QColor marked = shot.pixelColor(origin + QPoint(4, 4));
    const QColor plain = shot.pixelColor(origin + QPoint(4, 12));
    EXPECT_EQ(IndexOnShow(page, 0, 1), 17);
    EXPECT_NE(marked.rgb(), plain.rgb());
    EXPECT_GT(marked.blue(), plain.blue());
    // Outlined in magenta along its edge with the unmarked pixel beside it.
    EXPECT_EQ(shot.pixelColor(origin + QPoint(8, 4)).rgb(), qRgb(255, 0, 255));
    EXPECT_EQ(shot.pixelColor(origin + QPoint(12, 4)).rgb(), shot.pixelColor(origin + QPoint(12, 12)).rgb());
    PressB(page);
    EXPECT_FALSE(page.showingOld());
    EXPECT_EQ(IndexOnShow(page, 0, 0), 30);

    // The palette-only change blinks too: same indices, other colours.
    ShowPicture(2);
    EXPECT_EQ(page.blinkKind(), viewer::BlinkKind::Blink);
    EXPECT_EQ(view.marks().size(), QSize(4, 3));
    // The others say what they are; B changes nothing on them.
    const struct {
        std::int32_t number;
        viewer::BlinkKind kind;
    } others[] = {{3, viewer::BlinkKind::Unchanged}, {8, viewer::BlinkKind::Added}, {0, viewer::BlinkKind::None}};
    for (const auto& other : others) {
        ShowPicture(other.number);
        EXPECT_EQ(page.blinkKind(), other.kind) << other.number;
        const int before = IndexOnShow(page, 0, 0);
        PressB(page);
        EXPECT_FALSE(page.showingOld());
        EXPECT_FALSE(view.HasMarks());
        EXPECT_EQ(IndexOnShow(page, 0, 0), before);
    }
    // Once the comparison ends, no picture blinks.
    ShowTab(3);
    Page().EndComparison();
    ShowPicture(1);
    EXPECT_EQ(page.blinkKind(), viewer::BlinkKind::None);
    EXPECT_FALSE(view.HasMarks());
}

TEST_F(CompareInWindowTest, ASnapshotMarksTheSameButHasNoOldPicturesToShow) {
    WriteSnapshotOf(dir.path() / "old", dir.path() / "old.snap");
    ShowBase();
    CompareWith(kCompareSnapshot, dir.path() / "old.snap");
    ASSERT_NE(Page().comparison(), nullptr);
    EXPECT_EQ(Badges(9), kFolderBadges);
    EXPECT_NE(TextOf(Page(), kComparison).find("对比快照"), std::string::npos);

    ui::CGraphicPage& page = ShowPicture(1);
    EXPECT_EQ(page.blinkKind(), viewer::BlinkKind::NoPictures);
    PressB(page);
    EXPECT_FALSE(page.showingOld());
    EXPECT_EQ(IndexOnShow(page, 0, 0), 30);
    EXPECT_FALSE(page.view()->HasMarks());
    EXPECT_EQ(page.view()->StatusText().rfind(viewer::BlinkText(viewer::BlinkKind::NoPictures, false, 0), 0), 0u);

    // A snapshot that kept its pictures shows the old version as a folder does.
    WriteSnapshotOf(dir.path() / "old", dir.path() / "kept.snap", true);
    ShowTab(3);
    CompareWith(kCompareSnapshot, dir.path() / "kept.snap");
    ASSERT_NE(Page().comparison(), nullptr);
    ShowPicture(1);
    EXPECT_EQ(page.blinkKind(), viewer::BlinkKind::Blink);
    EXPECT_TRUE(page.view()->HasMarks());
    PressB(page);
    EXPECT_TRUE(page.showingOld());
    EXPECT_EQ(IndexOnShow(page, 0, 0), 17);
}

TEST_F(CompareInWindowTest, DamagedOtherSidesAreMarkedOrToldNeverCrash) {
    // A damaged picture on the other side is a difference of its own.
    auto broken = OldPictures();
    broken[4].damaged = true;
    WriteGame(dir.path() / "broken", broken);
    ShowBase();
    CompareWith(kCompareFolder, dir.path() / "broken");
    ASSERT_NE(Page().comparison(), nullptr);
    EXPECT_EQ(Grid().BadgeAt(4)->kind, BadgeKind::Damaged);

    // Sides that cannot be compared with: the line says why in the error
    // colour, no badges, and the edition's pictures stay as they were.
    WriteSnapshotOf(dir.path() / "old", dir.path() / "good.snap");
    auto bytes = ReadBytes(dir.path() / "good.snap");
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
    demo::WriteFile(dir.path() / "cut.snap", cut);
    bytes[bytes.size() / 2] ^= 0x5A;
    demo::WriteFile(dir.path() / "flipped.snap", bytes);
    std::filesystem::create_directories(dir.path() / "empty");
    const struct {
        const char* choice;
        std::filesystem::path other;
    } bad[] = {{kCompareSnapshot, dir.path() / "cut.snap"},
               {kCompareSnapshot, dir.path() / "flipped.snap"},
               {kCompareFolder, dir.path() / "empty"}};
    for (const auto& b : bad) {
        CompareWith(b.choice, b.other);
        EXPECT_EQ(Page().comparison(), nullptr) << b.other;
        EXPECT_FALSE(Grid().BadgeAt(1)) << b.other;
        const std::string line = TextOf(Page(), kComparison);
        EXPECT_EQ(line.rfind("无法与 " + b.other.string() + " 对比：", 0), 0u) << line;
        EXPECT_GT(line.size(), b.other.string().size() + 20) << line;
        EXPECT_EQ(At<QLabel>(Page(), kComparison)->palette().color(QPalette::WindowText),
                  widgets::ErrorTextColour(Page().palette()));
        EXPECT_EQ(TextOf(Page(), kCount), "9");
    }
    // The files compared with are only read.
    EXPECT_EQ(ReadBytes(dir.path() / "cut.snap"), cut);
}

TEST_F(CompareInWindowTest, AnotherFolderOrEditionWhileComparingLeavesNothingBehind) {
    // Large enough that the comparison still runs when the folder changes.
    demo::SampleOptions options;
    options.basePictures = 3000;
    demo::WriteSampleGame(dir.path() / "big", options);
    demo::WriteSampleGame(dir.path() / "big-old", options);
    SettingsPage().ApplyFolder((dir.path() / "big").string() + "/");
    DeliverPosted();
    ShowBase();
    for (int round = 0; round < 3; ++round) {
        dialogs.folderAnswer = (dir.path() / "big-old").string();
        Page().findChild<QAction*>(kCompareFolder)->trigger();
        EXPECT_TRUE(Page().comparing() || Page().comparison() != nullptr);
        // Another folder at once: the comparison of the old one ends, and
        // its worker finishes on the files it holds.
        SettingsPage().ApplyFolder((dir.path() / (round % 2 == 0 ? "new" : "big")).string() + "/");
        DeliverPosted();
        EXPECT_FALSE(Page().comparing());
        EXPECT_EQ(Page().comparison(), nullptr);
        EXPECT_FALSE(Control(Page(), kComparison)->isVisible());
        EXPECT_FALSE(Grid().BadgeAt(0));
    }
    // A comparison follows the edition chosen; one still made for the
    // edition before is dropped.
    SettingsPage().ApplyFolder((dir.path() / "new").string() + "/");
    DeliverPosted();
    ShowBase();
    Page().CompareWith((dir.path() / "old").string());
    Page().CompareWith((dir.path() / "broken-name").string());
    Page().CompareWith((dir.path() / "old").string());
    EXPECT_TRUE(WaitUntil([&] { return !Page().comparing(); }));
    DeliverPosted();
    ASSERT_NE(Page().comparison(), nullptr);
    EXPECT_EQ(Page().comparison()->other, (dir.path() / "old").string());
    EXPECT_EQ(Badges(9), kFolderBadges);
}

TEST(BadgeColoursTest, ReadOnTheLightAndTheDarkWindow) {
    QPalette light;
    light.setColor(QPalette::Window, Qt::white);
    light.setColor(QPalette::Base, Qt::white);
    light.setColor(QPalette::WindowText, Qt::black);
    light.setColor(QPalette::Text, Qt::black);
    for (const QPalette& window : {light, widgets::DarkPalette()}) {
        std::vector<QRgb> fills;
        for (const BadgeKind kind :
             {BadgeKind::Added, BadgeKind::Pixels, BadgeKind::Palette, BadgeKind::Fields, BadgeKind::Damaged}) {
            const widgets::BadgeColours colours = widgets::BadgeColoursFor(kind, window);
            const int k = static_cast<int>(kind);
            EXPECT_GE(widgets::Contrast(colours.text, colours.fill), 4.5) << k << " dark " << widgets::IsDark(window);
            EXPECT_GE(widgets::Contrast(colours.fill, window.base().color()), 3.0) << k << " dark " << widgets::IsDark(window);
            fills.push_back(colours.fill.rgb());
        }
        // Each kind its own colour.
        std::sort(fills.begin(), fills.end());
        EXPECT_EQ(std::unique(fills.begin(), fills.end()), fills.end());
    }
}

}  // namespace
}  // namespace kavelo::test
