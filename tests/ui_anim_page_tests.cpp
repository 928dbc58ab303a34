#include <QPaintEvent>

#include "catalogue.h"
#include "palette_files.h"
#include "picture_bitmap.h"
#include "ui_anim_fixture.h"

namespace kavelo::test {
namespace {

using namespace ui::animation_ids;
using demo::MakeSequence;

constexpr QRgb kRedRgb = 0xFF0000, kGreenRgb = 0x00FF00, kBlueRgb = 0x0000FF, kBlackRgb = 0x000000,
               kWhiteRgb = 0xFFFFFF;

// Three Base animations. The first has, in this order: frames showing the
// pictures 7, 7, 9, 7 (three runs); eight frames of one picture at cycle
// 800; cycle 7 over eight frames; a negative cycle; an action the name
// table does not know; and a sequence without frames. The second has one
// direction and one run; the third shows a picture that does not exist.
std::vector<std::vector<demo::SequenceSpec>> SmallAnimations() {
    return {
        {MakeSequence(0, 0, 800, {7, 7, 9, 7}), MakeSequence(0, 1, 800, {7, 7, 7, 7, 7, 7, 7, 7}),
         MakeSequence(0, 5, 7, {7, 7, 7, 7, 9, 9, 9, 9}), MakeSequence(3, 0, -100, {9, 7}),
         MakeSequence(1, 25, 400, {9, 9}), MakeSequence(2, 0, 100, {})},
        {MakeSequence(0, 0, 300, {9})},
        {MakeSequence(0, 0, 300, {999})},
    };
}

// Counts the paints of a page that reach its drawing area.
class PaintCounter : public QObject {
public:
    PaintCounter(QWidget& page, const platform::Rect& area) : area_(area.ToQRect()) { page.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && static_cast<QPaintEvent*>(event)->region().intersects(area_)) ++count;
        return false;
    }
    int count = 0;

private:
    QRect area_;
};

class AnimPageTest : public AnimSheetTest {
protected:
    // The small game, open on its Base edition.
    ui::CAnimPage& OpenSmallGame() {
        WriteSmallGame(dir.path(), SmallAnimations());
        Open(dir.folder());
        ui::CAnimPage& page = AnimationPage();
        Choose(page, kDataSets, 0);
        return page;
    }

    // Stops playback so that a test moves the frames itself.
    void Tick(ui::CAnimPage& page) {
        page.SendMessage(platform::kWmTimer, 1, 0);
        DeliverPosted();
    }

    // The frame on display as it must be drawn: every pixel of its run's
    // picture in its palette's colour at the run's offsets, except those of
    // the see-through colour, which show the background.
    void ExpectFrameDrawn(ui::CAnimPage& page, bool black, const std::string& what) {
        ASSERT_GE(page.frameIndex(), 0) << what;
        const LoadedAnimation& animation = page.animation();
        const AnimationRun& run = animation.runs[static_cast<std::size_t>(
            animation.frameRuns[static_cast<std::size_t>(page.frameIndex())])];
        const auto colours = FullColourTable(ChoosePalette(animation.palette, sheet->globalPalette()));
        const QRgb key = animation.palette.empty() ? kBlackRgb : AsQRgb(ui::EntryColour(animation.palette[0]));
        const QRgb background = black ? kBlackRgb : kWhiteRgb;

        const QImage image = Render(page);
        const PictureInfo& info = run.image.info;
        const platform::Rect area = page.drawingRect();
        const int x0 = area.left + info.offsetX + 1, y0 = area.top + info.offsetY + 1;
        ASSERT_LE(x0 + info.width, area.right) << what;
        ASSERT_LE(y0 + info.height, area.bottom) << what;
        int wrong = 0, keyed = 0;
        for (int row = 0; row < info.height; ++row)
            for (int column = 0; column < info.width; ++column) {
                const std::uint8_t index =
                    run.image.pixels[static_cast<std::size_t>((info.height - 1 - row) * info.width + column)];
                const QRgb colour = AsQRgb(ui::EntryColour(colours[index]));
                keyed += colour == key;
                const QRgb expected = colour == key ? background : colour;
                if ((image.pixel(x0 + column, y0 + row) & 0xFFFFFF) != expected && wrong++ < 3)
                    ADD_FAILURE() << what << ": pixel " << column << "," << row << " is " << std::hex
                                  << image.pixel(x0 + column, y0 + row) << ", expected " << expected;
            }
        EXPECT_EQ(wrong, 0) << what;
        EXPECT_GT(keyed, 0) << what << ": no see-through pixel to check";
    }
};

TEST_F(AnimPageTest, EditionListOffersEveryOpenEdition) {
    const std::vector<std::string> all(EditionLabels.begin(), EditionLabels.end());
    const struct {
        const char* missing;  // archive removed from the sample
        std::vector<std::string> labels;
        int chosen;  // the list entry chosen afterwards, and its DataSet
        int set;
    } cases[] = {
        {nullptr, all, 3, 3},
        {"BIN/GraphicInfoEx_5.bin", {all[0], all[2], all[3]}, 1, 2},
        {"BIN/AnimeV3_8.bin", {all[0], all[1], all[3]}, 2, 3},
    };
    int k = 0;
    for (const auto& c : cases) {
        sheet.reset();
        const auto root = dir.path() / ("game" + std::to_string(k++));
        demo::WriteSampleGame(root);
        if (c.missing != nullptr) std::filesystem::remove(root / c.missing);
        Open(root.string() + "/");
        ui::CAnimPage& page = AnimationPage();
        const char* name = c.missing ? c.missing : "complete";
        EXPECT_EQ(Items(page, kDataSets), c.labels) << name;
        EXPECT_EQ(At<platform::ComboBox>(page, kDataSets)->GetCurSel(), -1);
        // An entry after a gap still names its own edition.
        Choose(page, kDataSets, c.chosen);
        EXPECT_EQ(page.currentDataSet(), c.set) << name;
        EXPECT_EQ(page.animationCount(), AnimationCount(sheet->archiveTable(), static_cast<DataSet>(c.set))) << name;
    }
}

TEST_F(AnimPageTest, EditionWithoutAnimationsOffersNoNumberAndLoadsNothing) {
    // A Base index of exactly its leading records, and one shorter than them.
    for (const std::int32_t leading : {2375, 100}) {
        sheet.reset();
        const auto root = dir.path() / ("leading" + std::to_string(leading));
        WriteSmallGame(root, {}, leading);
        Open(root.string() + "/");
        ui::CAnimPage& page = AnimationPage();
        Choose(page, kDataSets, 0);
        EXPECT_EQ(page.animationCount(), leading - 2375);
        EXPECT_EQ(TextOf(page, kNumber), "") << leading;
        EXPECT_FALSE(page.GetDlgItem(kNumberSpin)->isEnabled());
        TypeAndEnter(page, kAction, "0");
        EXPECT_EQ(TextOf(page, kNumber), "");
        EXPECT_EQ(page.frameIndex(), -1);
        EXPECT_FALSE(page.HasTimer(1));
        EXPECT_EQ(TextOf(page, kActionName), "") << "nothing was asked for";
    }
}

TEST_F(AnimPageTest, BaseCountsFromRecord2375AndTheScanSetsTheRanges) {
    WriteSmallGame(dir.path(), SmallAnimations());
    Open(dir.folder());
    ui::CAnimPage& page = AnimationPage();
    // Before an edition is chosen a request does nothing.
    Ask(0, 0, 0);
    EXPECT_EQ(page.currentNumber(), -1);
    EXPECT_EQ(page.frameIndex(), -1);

    Choose(page, kDataSets, 0);
    EXPECT_EQ(page.animationCount(), 3);
    EXPECT_EQ(At<platform::UpDown>(page, kNumberSpin)->highest(), 2);
    Ask(0, 0, 0);
    EXPECT_EQ(page.currentNumber(), 2375);
    EXPECT_EQ(page.currentDirection(), 0);
    EXPECT_EQ(page.currentAction(), 0);
    EXPECT_EQ(page.frameIndex(), 0);
    EXPECT_TRUE(page.HasTimer(1));
    EXPECT_EQ(page.animation().frameRuns, (std::vector<std::int32_t>{0, 0, 1, 2}));
    EXPECT_EQ(At<platform::UpDown>(page, kDirectionSpin)->highest(), 3);
    EXPECT_EQ(At<platform::UpDown>(page, kActionSpin)->highest(), 25);

    const std::pair<int, std::string> fields[] = {
        {kCount, "3"},        {kAnimationNumber, "500"}, {kActionName, "站立"}, {kCycle, "800毫秒"},
        {kFrameCount, "4"}, {kRunCount, "3"},           {kPalette, "全局"},
    };
    for (const auto& [id, text] : fields) EXPECT_EQ(TextOf(page, id), text) << "field " << id;
}

TEST_F(AnimPageTest, OkPutsTypedValuesInsideTheRangesAndArrowsWrapAndLoadAtOnce) {
    ui::CAnimPage& page = OpenSmallGame();
    // Until a record is scanned the ranges are 0 to 0.
    Ask(0, 3, 0);
    ASSERT_EQ(page.currentDirection(), 0);
    Ask(0, 3, 0);
    ASSERT_EQ(page.currentDirection(), 3);

    // Up from the highest direction wraps to 0 and loads it; down goes back.
    QWidget* direction = page.GetDlgItem(kDirection);
    QTest::keyClick(direction, Qt::Key_Up);
    DeliverPosted();
    EXPECT_EQ(TextOf(page, kDirection), "0");
    EXPECT_EQ(page.currentDirection(), 0);
    QTest::keyClick(direction, Qt::Key_Down);
    DeliverPosted();
    EXPECT_EQ(TextOf(page, kDirection), "3");
    EXPECT_EQ(page.currentDirection(), 3);

    // Typed values beyond the ranges (number 0-2, direction 0-3, action
    // 0-25) come back at their ends before the load is asked for.
    Type(page, kNumber, "77");
    Type(page, kDirection, "99");
    Type(page, kAction, "30");
    QTest::keyClick(page.GetDlgItem(kAction), Qt::Key_Return);
    EXPECT_EQ(TextOf(page, kNumber), "2");
    EXPECT_EQ(TextOf(page, kDirection), "3");
    EXPECT_EQ(TextOf(page, kAction), "25");
    DeliverPosted();
    // Record 2 has only direction 0 and action 0; the values stay as they
    // are, and the load fails.
    EXPECT_EQ(At<platform::UpDown>(page, kDirectionSpin)->highest(), 0);
    EXPECT_EQ(TextOf(page, kDirection), "3");
    EXPECT_EQ(TextOf(page, kAction), "25");
    EXPECT_EQ(page.frameIndex(), -1);
}

TEST_F(AnimPageTest, TimerTicksOnceAFrameAtCycleOverFrameCount) {
    ui::CAnimPage& page = OpenSmallGame();
    const struct {
        int direction, action;
        unsigned interval;
        const char* cycle;
    } cases[] = {
        {0, 0, 200, "800毫秒"},
        {0, 1, 100, "800毫秒"},
        {0, 5, 0, "7毫秒"},     // 7 / 8 is 0: the platform's shortest interval
        {3, 0, 0, "-100毫秒"},  // a negative cycle plays as fast as it can
    };
    for (const auto& c : cases) {
        Ask(0, c.direction, c.action);
        // At the shortest interval a tick may already have come on a slow
        // machine (or under the sanitizers) by the time the load returns.
        if (c.interval > 0) {
            EXPECT_EQ(page.frameIndex(), 0) << c.cycle;
        } else {
            EXPECT_GE(page.frameIndex(), 0) << c.cycle;
        }
        EXPECT_TRUE(page.HasTimer(1)) << c.cycle;
        EXPECT_EQ(page.playbackInterval(), c.interval) << c.cycle;
        EXPECT_EQ(TextOf(page, kCycle), c.cycle);
    }
}

TEST_F(AnimPageTest, TicksRepaintOnlyWhenTheRunChanges) {
    ui::CAnimPage& page = OpenSmallGame();
    const struct {
        int number;
        std::vector<int> frames;       // frame index after each tick
        std::vector<bool> repainted;   // whether that tick repainted
    } cases[] = {
        // Pictures 7, 7, 9, 7: runs 0, 0, 1, 2.
        {0, {1, 2, 3, 0}, {false, true, true, true}},
        // One run: painted once when loaded, never by the timer.
        {1, {0, 0}, {false, false}},
    };
    for (const auto& c : cases) {
        Ask(c.number, 0, 0);
        ASSERT_EQ(page.frameIndex(), 0);
        page.KillTimer(1);
        DeliverPosted();
        PaintCounter paints(page, page.drawingRect());
        for (std::size_t t = 0; t < c.frames.size(); ++t) {
            paints.count = 0;
            Tick(page);
            EXPECT_EQ(page.frameIndex(), c.frames[t]) << "animation " << c.number << " tick " << t;
            EXPECT_EQ(paints.count > 0, c.repainted[t]) << "animation " << c.number << " tick " << t;
        }
    }
}

TEST_F(AnimPageTest, FailedLoadEmptiesTheViewAndTheSameRequestLoadsAgain) {
    ui::CAnimPage& page = OpenSmallGame();
    Ask(0, 0, 0);
    ASSERT_EQ(page.frameIndex(), 0);

    // A sequence without frames fails: nothing plays, the action's name is
    // shown and the other fields keep the last animation's.
    Ask(0, 2, 0);
    EXPECT_EQ(page.frameIndex(), -1);
    EXPECT_FALSE(page.HasTimer(1));
    EXPECT_EQ(TextOf(page, kActionName), "站立");
    EXPECT_EQ(TextOf(page, kFrameCount), "4");
    EXPECT_EQ(page.currentNumber(), 2375);
    EXPECT_EQ(page.currentDirection(), 0);
    const QImage empty = Render(page);
    const platform::Rect area = page.drawingRect();
    for (int y = area.top + 1; y < area.bottom - 2; ++y)
        for (int x = area.left + 1; x < area.right - 2; ++x)
            ASSERT_EQ(empty.pixel(x, y) & 0xFFFFFF, kWhiteRgb) << x << "," << y;

    // The animation that played before is loaded again when asked for.
    Ask(0, 0, 0);
    EXPECT_EQ(page.frameIndex(), 0);
    EXPECT_TRUE(page.HasTimer(1));
    ExpectFrameDrawn(page, false, "reloaded");

    // While it plays, the same request changes nothing.
    page.KillTimer(1);
    Tick(page);
    Ask(0, 0, 0);
    EXPECT_EQ(page.frameIndex(), 1);
    EXPECT_FALSE(page.HasTimer(1));

    const struct {
        int number, direction, action;
        bool plays;
        const char* actionName;
    } cases[] = {
        {0, 1, 25, true, "25"},     // no name: its number
        {0, 3, 0, true, "站立"},
        {1, 3, 0, false, "站立"},   // record 1 has direction 0 only
        {2, 0, 0, false, "站立"},   // its picture does not exist
        {1, 0, 0, true, "站立"},
    };
    for (const auto& c : cases) {
        Ask(c.number, c.direction, c.action);
        EXPECT_EQ(page.frameIndex() != -1, c.plays) << c.number << "/" << c.direction << "/" << c.action;
        EXPECT_EQ(page.HasTimer(1), c.plays);
        EXPECT_EQ(TextOf(page, kActionName), c.actionName);
        EXPECT_EQ(TextOf(page, kDirection), std::to_string(c.direction));
    }
}

TEST_F(AnimPageTest, DrawingAreaHasItsOutlineAndBackgroundAndLeavesOutBlack) {
    ui::CAnimPage& page = OpenSmallGame();
    Ask(0, 0, 0);
    page.KillTimer(1);
    for (const bool black : {false, true}) {
        if (At<platform::CheckBox>(page, kBlackBackground)->GetCheck() != black) Click(page, kBlackBackground);
        const QImage image = Render(page);
        const platform::Rect area = page.drawingRect();
        const int w = area.Width(), h = area.Height();
        auto at = [&](int x, int y) { return image.pixel(area.left + x, area.top + y) & 0xFFFFFF; };
        // Outline on columns 0 and w - 2 and rows 0 and h - 2; the last
        // column and row are never painted (the off-screen image's black).
        EXPECT_EQ(at(0, h / 2), kBlackRgb);
        EXPECT_EQ(at(w - 2, h / 2), kBlackRgb);
        EXPECT_EQ(at(w / 2, 0), kBlackRgb);
        EXPECT_EQ(at(w / 2, h - 2), kBlackRgb);
        EXPECT_EQ(at(w - 1, h / 2), kBlackRgb);
        EXPECT_EQ(at(w / 2, h / 2), black ? kBlackRgb : kWhiteRgb);
        // Picture 7 at (1, 1): red, one green pixel, and a black one that
        // shows the background.
        EXPECT_EQ(at(1, 1), kRedRgb);
        EXPECT_EQ(at(2, 1), kGreenRgb);
        EXPECT_EQ(at(4, 3), black ? kBlackRgb : kWhiteRgb);
        ExpectFrameDrawn(page, black, black ? "black background" : "white background");
    }
    // Frame 2 shows picture 9, normalised from (-1, -1) to (1, 2).
    Tick(page);
    Tick(page);
    const QImage image = Render(page);
    const platform::Rect area = page.drawingRect();
    EXPECT_EQ(image.pixel(area.left + 2, area.top + 3) & 0xFFFFFF, kBlueRgb);
}

TEST_F(AnimPageTest, AreaTooSmallForAnImagePaintsNothing) {
    ui::CAnimPage& page = OpenSmallGame();
    Ask(0, 0, 0);
    sheet->resize(160, 120);
    DeliverPosted();
    ASSERT_LE(page.drawingRect().Width(), 0);
    const QImage image = Render(page);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ASSERT_NE(image.pixel(x, y) & 0xFFFFFF, kRedRgb) << x << "," << y;
    sheet->resize(800, 600);
    DeliverPosted();
    page.KillTimer(1);
    ExpectFrameDrawn(page, false, "after growing");
}

TEST_F(AnimPageTest, HiddenPaletteColoursTheAnimationAndItsEntryZeroIsSeeThrough) {
    demo::WriteSampleGame(dir.path());
    Open(dir.folder());
    ui::CAnimPage& page = AnimationPage();
    const struct {
        int set, number;
        const char* palette;
    } cases[] = {
        {2, 0, "隐藏"}, {2, 1, "全局"}, {3, 0, "隐藏"}, {3, 3, "全局"}, {0, 0, "全局"}, {1, 2, "全局"},
    };
    for (const auto& c : cases) {
        const std::string what = "edition " + std::to_string(c.set) + " animation " + std::to_string(c.number);
        Choose(page, kDataSets, c.set);
        Ask(c.number, 0, 0);
        ASSERT_EQ(page.frameIndex(), 0) << what;
        EXPECT_EQ(TextOf(page, kPalette), c.palette) << what;
        EXPECT_EQ(page.animation().palette.empty(), std::string(c.palette) == "全局") << what;
        page.KillTimer(1);
        for (const bool black : {false, true}) {
            if (At<platform::CheckBox>(page, kBlackBackground)->GetCheck() != black) Click(page, kBlackBackground);
            ExpectFrameDrawn(page, black, what);
        }
    }
}

TEST_F(AnimPageTest, ArchivesOpenedAgainRefillTheListAndAreReadAfresh) {
    // A second game whose first V3 hidden-palette candidate carries another
    // map number: its animation 0 then takes a later candidate's palette.
    demo::WriteSampleGame(dir.path() / "a");
    demo::WriteSampleGame(dir.path() / "b");
    const auto index = dir.path() / "b" / "BIN/GraphicInfoV3_19.bin";
    auto bytes = ReadBytes(index);
    const std::size_t mapNumber = static_cast<std::size_t>(kHiddenPaletteFirstRecord) * kIndexRecordSize + 36;
    std::int32_t number = 0;
    std::memcpy(&number, bytes.data() + mapNumber, sizeof number);
    ASSERT_EQ(number, 0x10000 + 2 * 4096);
    number = 0x10FFF;
    std::memcpy(bytes.data() + mapNumber, &number, sizeof number);
    demo::WriteFile(index, bytes);

    Open((dir.path() / "a").string() + "/");
    ui::CAnimPage& page = AnimationPage();
    Choose(page, kDataSets, 2);
    Ask(0, 0, 0);
    const Palette before = page.animation().palette;
    ASSERT_FALSE(before.empty());

    ShowTab(0);
    TypeAndEnter(SettingsPage(), ui::settings_ids::kFolder, (dir.path() / "b").string() + "/");
    ShowTab(2);
    EXPECT_EQ(Items(page, kDataSets).size(), 4u);
    EXPECT_EQ(At<platform::ComboBox>(page, kDataSets)->GetCurSel(), -1);
    // What plays goes on; nothing read from the old files is held, so
    // choosing the same edition again takes its count afresh and asking for
    // the same animation loads it from the new files.
    EXPECT_EQ(page.frameIndex(), 0);
    EXPECT_EQ(page.currentDataSet(), -1);
    Choose(page, kDataSets, 2);
    EXPECT_EQ(page.currentDataSet(), 2);
    Ask(0, 0, 0);
    EXPECT_EQ(page.frameIndex(), 0);

    ArchiveTable table;
    GameFolder game(table);
    game.set_folder((dir.path() / "b").string() + "/");
    game.BuildPatternList();
    table.Reset(static_cast<std::uint32_t>(game.patterns().size()));
    game.OpenArchives();
    AnimationLibrary library(table);
    LoadedAnimation expected;
    library.LoadAnimation(DataSet::V3, 0, 0, 0, expected);
    ASSERT_NE(expected.palette, before);
    EXPECT_EQ(page.animation().palette, expected.palette);
}

}  // namespace
}  // namespace kavelo::test
