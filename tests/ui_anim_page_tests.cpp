#include <QApplication>
#include <QClipboard>
#include <QPaintEvent>

#include <variant>

#include "catalogue.h"
#include "launch_options.h"
#include "palette_files.h"
#include "widgets/picture_view.h"
#include "ui_anim_fixture.h"

namespace kavelo::test {
namespace {

using namespace ui::animation_names;

constexpr QRgb kRedRgb = 0xFF0000, kGreenRgb = 0x00FF00, kBlueRgb = 0x0000FF, kBlackRgb = 0x000000;

// Counts the paints of a view's drawing area.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& area) { area.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
    int count = 0;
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
        page.Tick();
        DeliverPosted();
    }

    // The frame on display as it must be drawn: every pixel of its run's
    // picture in its palette's colour, index 0 showing the background, with
    // the sequence's common anchor at the centre of the view.
    void ExpectFrameDrawn(ui::CAnimPage& page, bool black, const std::string& what) {
        ASSERT_GE(page.frameIndex(), 0) << what;
        const int run = page.player().CurrentRun();
        ASSERT_GE(run, 0) << what;
        const AnimationRun& frame = page.animation().runs[static_cast<std::size_t>(run)];
        const auto colours = FullColourTable(page.player().DisplayPalette());
        widgets::PictureView* view = page.view();
        view->SetZoom(1);
        const QImage image = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const PictureInfo& info = frame.image.info;
        const viewer::AnchorBox box = page.player().RunBox(static_cast<std::size_t>(run));
        const QPoint origin = view->PictureOrigin();
        EXPECT_EQ(origin, QPoint(image.width() / 2 + box.left, image.height() / 2 + box.top)) << what;
        int wrong = 0;
        for (int row = 0; row < info.height; ++row)
            for (int column = 0; column < info.width; ++column) {
                const QPoint at = origin + QPoint(column, row);
                if (!image.rect().contains(at)) continue;
                const std::uint8_t index =
                    frame.image.pixels[static_cast<std::size_t>((info.height - 1 - row) * info.width + column)];
                const QRgb expected = index != 0 ? (colours[index] & 0xFFFFFF)
                                      : black    ? kBlackRgb
                                                 : widgets::CheckerColour(at.x(), at.y());
                if ((image.pixel(at) & 0xFFFFFF) != expected && wrong++ < 3)
                    ADD_FAILURE() << what << ": pixel " << column << "," << row << " is " << std::hex
                                  << image.pixel(at) << ", expected " << expected;
            }
        EXPECT_EQ(wrong, 0) << what;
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
        Open(root.string() + kPathSeparator);
        ui::CAnimPage& page = AnimationPage();
        const char* name = c.missing ? c.missing : "complete";
        EXPECT_EQ(Items(page, kDataSets), c.labels) << name;
        // The first edition on offer is chosen at once.
        EXPECT_EQ(At<QComboBox>(page, kDataSets)->currentIndex(), 0);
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
        Open(root.string() + kPathSeparator);
        ui::CAnimPage& page = AnimationPage();
        Choose(page, kDataSets, 0);
        EXPECT_EQ(page.animationCount(), leading - 2375);
        EXPECT_EQ(TextOf(page, kNumber), "") << leading;
        EXPECT_FALSE(Control(page, kNumber)->isEnabled());
        TypeAndEnter(page, kAction, "0");
        EXPECT_EQ(TextOf(page, kNumber), "");
        EXPECT_EQ(page.frameIndex(), -1);
        EXPECT_FALSE(page.ticking());
        EXPECT_EQ(TextOf(page, kActionName), "") << "nothing was asked for";
    }
}

TEST_F(AnimPageTest, BaseCountsFromRecord2375AndTheScanSetsTheRanges) {
    WriteSmallGame(dir.path(), SmallAnimations());
    Open(dir.folder());
    ui::CAnimPage& page = AnimationPage();
    Choose(page, kDataSets, 0);
    EXPECT_EQ(page.animationCount(), 3);
    EXPECT_EQ(At<widgets::NumberSpin>(page, kNumber)->highest(), 2);
    Ask(0, 0, 0);
    EXPECT_EQ(page.currentNumber(), 2375);
    EXPECT_EQ(page.currentDirection(), 0);
    EXPECT_EQ(page.currentAction(), 0);
    EXPECT_EQ(page.frameIndex(), 0);
    EXPECT_TRUE(page.ticking());
    EXPECT_EQ(page.animation().frameRuns, (std::vector<std::int32_t>{0, 0, 1, 2}));
    EXPECT_EQ(At<widgets::NumberSpin>(page, kDirection)->highest(), 3);
    EXPECT_EQ(At<widgets::NumberSpin>(page, kAction)->highest(), 25);

    const std::pair<const char*, std::string> fields[] = {
        {kCount, "3"},        {kAnimationNumber, "500"}, {kActionName, "站立"}, {kCycle, "800毫秒"},
        {kFrameCount, "4"}, {kRunCount, "3"},           {kPalette, "全局"},
    };
    for (const auto& [id, text] : fields) EXPECT_EQ(TextOf(page, id), text) << "field " << id;
}

TEST_F(AnimPageTest, OkPutsTypedValuesInsideTheRangesAndArrowsWrapAndLoadAtOnce) {
    ui::CAnimPage& page = OpenSmallGame();
    // Choosing the edition played its animation 0, whose scan set the ranges.
    EXPECT_EQ(At<widgets::NumberSpin>(page, kDirection)->highest(), 3);
    Ask(0, 3, 0);
    ASSERT_EQ(page.currentDirection(), 3);

    // Up from the highest direction wraps to 0 and loads it; down goes back.
    QWidget* direction = Control(page, kDirection);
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
    QTest::keyClick(Control(page, kAction), Qt::Key_Return);
    EXPECT_EQ(TextOf(page, kNumber), "2");
    EXPECT_EQ(TextOf(page, kDirection), "3");
    EXPECT_EQ(TextOf(page, kAction), "25");
    DeliverPosted();
    // Record 2 has only direction 0 and action 0; the values stay as they
    // are, and the load fails.
    EXPECT_EQ(At<widgets::NumberSpin>(page, kDirection)->highest(), 0);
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
        EXPECT_TRUE(page.ticking()) << c.cycle;
        EXPECT_EQ(page.playbackInterval(), c.interval) << c.cycle;
        EXPECT_EQ(TextOf(page, kCycle), c.cycle);
    }
}

TEST_F(AnimPageTest, TicksRepaintOnlyWhenTheRunChanges) {
    KAVELO_SKIP_ON_WINDOWS("the offscreen platform under wine paints a tick only on the next event round");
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
        page.StopTicking();
        DeliverPosted();
        PaintCounter paints(*page.view()->viewport());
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
    // shown and nothing of the last animation stays in the other fields.
    Ask(0, 2, 0);
    EXPECT_EQ(page.frameIndex(), -1);
    EXPECT_FALSE(page.ticking());
    EXPECT_EQ(TextOf(page, kActionName), "站立");
    EXPECT_EQ(TextOf(page, kFrameCount), "");
    EXPECT_EQ(TextOf(page, kCount), "3");
    EXPECT_EQ(page.currentNumber(), 2375);
    EXPECT_EQ(page.currentDirection(), 0);
    EXPECT_FALSE(page.view()->HasPicture());

    // The animation that played before is loaded again when asked for.
    Ask(0, 0, 0);
    EXPECT_EQ(page.frameIndex(), 0);
    EXPECT_TRUE(page.ticking());
    ExpectFrameDrawn(page, false, "reloaded");

    // While it plays, the same request changes nothing.
    page.StopTicking();
    Tick(page);
    Ask(0, 0, 0);
    EXPECT_EQ(page.frameIndex(), 1);
    EXPECT_FALSE(page.ticking());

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
        EXPECT_EQ(page.ticking(), c.plays);
        EXPECT_EQ(TextOf(page, kActionName), c.actionName);
        EXPECT_EQ(TextOf(page, kDirection), std::to_string(c.direction));
    }
}

TEST_F(AnimPageTest, FrameSitsAtTheCommonAnchorOverTheChosenBackground) {
    ui::CAnimPage& page = OpenSmallGame();
    Ask(0, 0, 0);
    page.StopTicking();
    widgets::PictureView* view = page.view();
    for (const bool black : {false, true}) {
        // The box redraws at once.
        if (At<QCheckBox>(page, kBlackBackground)->isChecked() != black) Click(page, kBlackBackground);
        EXPECT_EQ(view->background(), black ? widgets::ViewBackground::Black : widgets::ViewBackground::Checkerboard);
        const QImage image = view->viewport()->grab().toImage();
        EXPECT_EQ(image.pixel(1, 1) & 0xFFFFFF, black ? kBlackRgb : widgets::CheckerColour(1, 1));
        // Picture 7: red, one green pixel, and one black that is drawn: only
        // index 0 is see-through, as in the exports.
        const QPoint origin = view->PictureOrigin();
        EXPECT_EQ(image.pixel(origin) & 0xFFFFFF, kRedRgb);
        EXPECT_EQ(image.pixel(origin + QPoint(1, 0)) & 0xFFFFFF, kGreenRgb);
        EXPECT_EQ(image.pixel(origin + QPoint(3, 2)) & 0xFFFFFF, kBlackRgb);
        ExpectFrameDrawn(page, black, black ? "black background" : "checkerboard");
    }
    // Frame 2 shows picture 9, whose offsets are (-1, -1): the anchor stays
    // where it was, the picture moves around it.
    const QPoint anchor = view->PictureOrigin() + QPoint(2, 3);
    Tick(page);
    Tick(page);
    EXPECT_EQ(view->PictureOrigin() + QPoint(1, 1), anchor);
    const QImage image = view->viewport()->grab().toImage();
    EXPECT_EQ(image.pixel(view->PictureOrigin()) & 0xFFFFFF, kBlueRgb);
    // Ctrl+C copies the frame on display.
    QApplication::clipboard()->clear();
    view->area()->setFocus();
    QTest::keyClick(view->area(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(4, 3));
    EXPECT_EQ(QApplication::clipboard()->image().pixel(0, 0) & 0xFFFFFF, kBlueRgb);
}

TEST_F(AnimPageTest, AreaTooSmallForAnImagePaintsNothing) {
    ui::CAnimPage& page = OpenSmallGame();
    Ask(0, 0, 0);
    // The window never gets this small; the page itself still copes.
    page.resize(160, 120);
    DeliverPosted();
    Render(page);  // must not fail
    sheet->resize(800, 600);
    DeliverPosted();
    page.StopTicking();
    ExpectFrameDrawn(page, false, "after growing");
}

TEST_F(AnimPageTest, HiddenPaletteColoursTheAnimationAndItsEntryZeroIsSeeThrough) {
    KAVELO_SKIP_ON_WINDOWS("under wine the animation's timer runs before the test reads the first frame");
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
        page.StopTicking();
        for (const bool black : {false, true}) {
            if (At<QCheckBox>(page, kBlackBackground)->isChecked() != black) Click(page, kBlackBackground);
            ExpectFrameDrawn(page, black, what);
        }
    }
}

TEST_F(AnimPageTest, ChosenRecordsOpenOnAPairTheyHaveAndThePageKeysStepThroughTheirActions) {
    WriteSmallGame(dir.path(), SparseAnimations());
    Open(dir.folder());
    ui::CAnimPage& page = AnimationPage();
    // Record 0 has only direction 3: the edition opens it there, not on
    // the direction 0 and action 0 it lacks.
    Choose(page, kDataSets, 0);
    EXPECT_EQ(page.frameIndex(), 0) << page.statusText();
    EXPECT_EQ(TextOf(page, kDirection), "3");
    EXPECT_EQ(TextOf(page, kAction), "1");
    EXPECT_EQ(TextOf(page, kDirectionName), "↘ 东南");
    EXPECT_EQ(Items(page, kActionChoice), (std::vector<std::string>{"1 走路", "5 攻击"}));
    EXPECT_EQ(At<QComboBox>(page, kActionChoice)->currentIndex(), 0);

    // A record clicked in the list that lacks direction 3 opens on its first.
    page.recordList().WaitUntilComplete();
    ui::AnimationListView* list = page.recordListView();
    list->Poll();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
    DeliverPosted();
    EXPECT_EQ(page.currentNumber(), 2376);
    EXPECT_EQ(page.currentDirection(), 0);
    EXPECT_EQ(page.currentAction(), 0);
    EXPECT_EQ(page.frameIndex(), 0) << page.statusText();
    // Page Down goes to the actions it has in direction 0: 1, then 6.
    for (const int expected : {1, 6, 0}) {
        QTest::keyClick(page.view()->viewport(), Qt::Key_PageDown);
        DeliverPosted();
        EXPECT_EQ(page.currentAction(), expected);
        EXPECT_EQ(TextOf(page, kAction), std::to_string(expected));
        EXPECT_EQ(page.frameIndex(), 0) << page.statusText();
    }
}

TEST_F(AnimPageTest, EditionChoiceShowsItsFirstAnimationAndANewGlobalPaletteRecoloursIt) {
    demo::WriteSampleGame(dir.path());
    Open(dir.folder());
    ui::CAnimPage& page = AnimationPage();
    Choose(page, kDataSets, 0);
    // The edition's animation 0 plays at once, in the directions and
    // actions the selectors hold.
    EXPECT_EQ(page.frameIndex(), 0);
    EXPECT_EQ(page.currentNumber(), 2375);
    ASSERT_TRUE(page.animation().palette.empty());
    ASSERT_TRUE(page.view()->HasPicture());
    auto shown = [&] { return page.view()->picture()->indexed().colorTable(); };
    auto global = [&] {
        QList<QRgb> table;
        for (const std::uint32_t entry : FullColourTable(sheet->globalPalette())) table.push_back(0xFF000000u | entry);
        return table;
    };
    EXPECT_EQ(shown(), global());
    const auto before = shown();
    ShowTab(0);
    ASSERT_GE(Items(SettingsPage(), ui::settings_names::kPalettes).size(), 2u);
    Choose(SettingsPage(), ui::settings_names::kPalettes, 1);
    ShowTab(2);
    // What plays is what "保存" writes: the palette now chosen.
    EXPECT_NE(shown(), before);
    EXPECT_EQ(shown(), global());
}

TEST_F(AnimPageTest, EveryAnimationOfADamagedCopyPlaysOrLeavesTheViewEmpty) {
    demo::WriteSampleGame(dir.path());
    // V3's animation data cut to a third, and its pictures to a half.
    for (const auto& [entry, part] : {std::pair{11, 3}, std::pair{9, 2}}) {
        const auto file = dir.path() / demo::kSampleArchiveNames[static_cast<std::size_t>(entry)];
        std::filesystem::resize_file(file, std::filesystem::file_size(file) / static_cast<unsigned>(part));
    }
    Open(dir.folder());
    ui::CAnimPage& page = AnimationPage();
    Choose(page, kDataSets, 2);
    page.view()->Fit();
    const int count = page.animationCount();
    ASSERT_GT(count, 2);
    int playing = 0, empty = 0;
    QWidget* number = Control(page, kNumber);
    for (int n = 1; n <= count; ++n) {
        QTest::keyClick(number, Qt::Key_Up);
        DeliverPosted();
        Tick(page);
        page.grab();
        EXPECT_EQ(page.view()->HasPicture(), page.frameIndex() != -1) << n;
        (page.frameIndex() != -1 ? playing : empty) += 1;
    }
    EXPECT_GT(playing, 0);
    EXPECT_GT(empty, 0);
    EXPECT_TRUE(dialogs.boxes.empty());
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

    Open((dir.path() / "a").string() + kPathSeparator);
    ui::CAnimPage& page = AnimationPage();
    Choose(page, kDataSets, 2);
    Ask(0, 0, 0);
    const Palette before = page.animation().palette;
    ASSERT_FALSE(before.empty());

    ShowTab(0);
    TypeAndEnter(SettingsPage(), ui::settings_names::kFolder, (dir.path() / "b").string() + kPathSeparator);
    ShowTab(2);
    EXPECT_EQ(Items(page, kDataSets).size(), 4u);
    // The first edition is chosen anew; nothing read from the old files
    // plays on or is held, so choosing the same edition again takes its
    // count afresh and asking for the same animation loads it from the new
    // files.
    EXPECT_EQ(At<QComboBox>(page, kDataSets)->currentIndex(), 0);
    EXPECT_EQ(page.currentDataSet(), 0);
    Choose(page, kDataSets, 2);
    EXPECT_EQ(page.currentDataSet(), 2);
    Ask(0, 0, 0);
    EXPECT_EQ(page.frameIndex(), 0);

    ArchiveTable table;
    GameFolder game(table);
    game.Open((dir.path() / "b").string() + kPathSeparator);
    AnimationLibrary library(table);
    LoadedAnimation expected;
    library.LoadAnimation(DataSet::V3, 0, 0, 0, expected);
    ASSERT_NE(expected.palette, before);
    EXPECT_EQ(page.animation().palette, expected.palette);
}

TEST_F(AnimPageTest, CommandLineOpensTheAnimationAtItsDirectionAndAction) {
    demo::WriteSampleGame(dir.path() / "game");
    auto parsed = viewer::ParseLaunchOptions({(dir.path() / "game").string(), "--dataset", "2", "--animation", "3",
                                              "--direction", "2", "--action", "1"});
    ASSERT_TRUE(std::holds_alternative<viewer::LaunchOptions>(parsed));
    sheet = std::make_unique<ui::CCtrlSheet>(ini, std::get<viewer::LaunchOptions>(parsed));
    sheet->show();
    DeliverPosted();
    ui::CAnimPage& page = sheet->animationPage();
    EXPECT_EQ(sheet->activePage(), &page);
    EXPECT_EQ(page.player().currentRecord(), 3);
    EXPECT_EQ(page.player().currentDirection(), 2);
    EXPECT_EQ(page.player().currentAction(), 1);
    EXPECT_EQ(TextOf(page, kDirection), "2");
    EXPECT_EQ(TextOf(page, kAction), "1");
    EXPECT_TRUE(page.ticking());
}

}  // namespace
}  // namespace kavelo::test
