/*
 * Checks the logic behind the viewer without creating a window: browsing pictures, playing and
 * listing animations, parsing typed values and the command line, and keeping recent folders and
 * settings. Tests that need archives write a small or sample game into a temporary folder and open
 * it through OpenGame; browsers, players and lists then read from its archive table. An edition
 * has to be chosen before a picture or animation can load, and reopening the archives forgets that
 * choice. Many tests run a table of steps against one object, so a row may depend on the state the
 * row before it left behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "animation_list.h"
#include "animation_player.h"
#include "catalogue.h"
#include "launch_options.h"
#include "picture_browser.h"
#include "recent_folders.h"
#include "stepping.h"
#include "sample_game.h"
#include "small_game.h"
#include "texts.h"
#include "test_support.h"

namespace kavelo::test {
namespace {

using viewer::AnimationPlayer;
using viewer::PictureBrowser;
using Outcome = AnimationPlayer::Outcome;

// The archives of a game folder, opened as the settings page opens them.
struct OpenGame {
    // The game files have to be on disk before an OpenGame is constructed, because the constructor
    // opens them. Tests that write or remove files therefore do so first.
    explicit OpenGame(const std::filesystem::path& root) {
        game.Open(root.string() + "/");
    }
    ArchiveTable table;
    // Built from table, so table must stay declared above it: members are initialised in the order
    // of their declaration and destroyed in reverse.
    GameFolder game{table};
    // Browsers and players are given this object as the global palette. One test compares its
    // address with the palette on display, so what counts there is which object is used, not which
    // colours it holds.
    Palette global = Palette(256, 0x00808080);
};

// GoogleTest makes a new fixture for each test, so each one gets its own folder with a freshly
// written sample game.
class PictureBrowserTest : public ::testing::Test {
protected:
    void SetUp() override { demo::WriteSampleGame(dir.path()); }
    TempDir dir;
};

TEST(ParseTypedNumber, ReadsDigitsAndKeepsWhatNoThirtyTwoBitsHold) {
    // Text that is not wholly a number gives 0, so "12x" is 0 and not 12, while blanks around the
    // digits are ignored. 4294967296 has to survive whole: cut to 32 bits it would become 0, which
    // is a valid picture number. Digits beyond 64 bits stop at INT64_MAX.
    const struct {
        const char* text;
        std::int64_t value;
    } cases[] = {
        {"0", 0}, {"17", 17}, {" 42 ", 42}, {"-4", -4}, {"", 0}, {"abc", 0}, {"12x", 0},
        {"4294967296", 4294967296LL}, {"99999999999999999999999", INT64_MAX},
    };
    for (const auto& c : cases) EXPECT_EQ(viewer::ParseTypedNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST_F(PictureBrowserTest, StepsLoadsAndFailuresLeaveTheRightFieldsAndErrors) {
    OpenGame open(dir.path());
    PictureBrowser browser(open.table, open.global);
    EXPECT_EQ(browser.Editions().size(), 4u);
    const std::string last = std::to_string(PictureCount(open.table, DataSet::Base) - 1);
    const std::string range = "编号超出范围[0 - " + last + "]";

    // Nothing is chosen: nothing is asked for.
    EXPECT_FALSE(browser.Ask(0));
    EXPECT_FALSE(browser.Load());
    // The result tells whether the edition changed, so choosing the same one again returns false.
    EXPECT_TRUE(browser.ChooseEdition(DataSet::Base));
    EXPECT_FALSE(browser.ChooseEdition(DataSet::Base));
    EXPECT_EQ(browser.CountText(), std::to_string(PictureCount(open.table, DataSet::Base)));

    // Ask is for a number that may already be on display and then wants no load; Step wants a load
    // even for the same number. Either only records the request, and Load does the reading.
    enum Kind { Ask, Step };
    const struct {
        Kind kind;
        std::int64_t number;
        bool asks;          // whether a load is wanted
        bool loads;         // whether that load succeeds
        std::string shown;  // the number field afterwards
        std::string error;
    } steps[] = {
        {Ask, 0, true, true, "0", ""},
        {Ask, 0, false, true, "0", ""},  // the same number: nothing to do
        {Step, 0, true, true, "0", ""},  // the arrows load it again
        {Ask, 3, true, true, "3", ""},
        {Ask, 12, true, false, "", "读取编号[12]时错误: 解码错误:偏移[4]"},
        {Ask, 99, true, false, "", "读取编号[99]时错误: " + range},
        {Ask, 99, true, false, "", "读取编号[99]时错误: " + range},  // after a failure: tried again
        {Ask, -4, true, false, "", "读取编号[-4]时错误: " + range},
        {Ask, 4294967296LL, true, false, "", "读取编号[4294967296]时错误: " + range},
        {Step, 2, true, true, "2", ""},
    };
    for (const auto& s : steps) {
        const std::string what = std::to_string(s.number);
        // The rows share one browser and build on each other: the second Ask for 0 is refused only
        // because the row before loaded 0. A wrong answer here would make the following rows
        // meaningless, so it ends the test.
        ASSERT_EQ(s.kind == Ask ? browser.Ask(s.number) : browser.Step(s.number), s.asks) << what;
        if (s.asks) {
            EXPECT_EQ(browser.Load(), s.loads) << what;
        }
        EXPECT_EQ(browser.Fields().number, s.shown) << what;
        // For the row that asks for nothing, loads being true means that the picture loaded
        // earlier is still on display.
        EXPECT_EQ(browser.HasPicture(), s.loads) << what;
        EXPECT_EQ(browser.error(), s.error) << what;
        // A failed load sets the remembered number back to -1. That is why 99 can be asked for
        // twice in a row, while 0 after a successful load cannot.
        EXPECT_EQ(browser.asked(), s.loads ? s.number : -1) << what;
        if (!s.loads) {
            // A failure empties all the fields, so nothing of the picture shown before can be
            // mistaken for the one that failed.
            EXPECT_EQ(browser.Fields(), viewer::PictureFields{}) << what;
        }
    }
}

TEST_F(PictureBrowserTest, FieldsAndPaletteFollowThePicture) {
    OpenGame open(dir.path());
    PictureBrowser browser(open.table, open.global);
    const struct {
        DataSet set;
        int number;
        viewer::PictureFields fields;
        bool ownPalette;
    } cases[] = {
        {DataSet::Base, 0, {"0", "64", "47", "东1 南1", "-32", "-24", "1000", "可穿越", "全局"}, false},
        {DataSet::V3, 7, {"20", "72", "64", "东3 南2", "-36", "-52", "3002", "不可穿越", "局部"}, true},
    };
    for (const auto& c : cases) {
        browser.ChooseEdition(c.set);
        ASSERT_TRUE(browser.Step(c.number));
        ASSERT_TRUE(browser.Load()) << browser.error();
        EXPECT_EQ(browser.Fields(), c.fields) << c.number;
        // Compares addresses: without a palette of its own, the picture must be shown with the
        // very object the browser was given, not with an equal copy.
        EXPECT_EQ(&browser.DisplayPalette() == &open.global, !c.ownPalette);
        ASSERT_TRUE(browser.shown());
        EXPECT_EQ(browser.shown()->set, c.set);
        // shown() keeps the number that was asked for, which can differ from the first field:
        // number 7 of V3 has "20" there.
        EXPECT_EQ(browser.shown()->number, c.number);
    }
    // New archives: nothing chosen, nothing on display, the same edition
    // can be chosen again.
    browser.ArchivesReopened();
    // -1 stands for no edition. V3 was the last one chosen, so the ChooseEdition below returns
    // true only because this reset forgot it.
    EXPECT_EQ(browser.edition(), -1);
    EXPECT_FALSE(browser.HasPicture());
    EXPECT_EQ(browser.CountText(), "");
    EXPECT_TRUE(browser.ChooseEdition(DataSet::V3));
}

// Leaves the folder empty, as the tests need different games and one of them puts two games side
// by side.
class AnimationPlayerTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(AnimationPlayerTest, LoadsSkipsAndFailsAsTheRequestsSay) {
    WriteSmallGame(dir.path(), SmallAnimations());
    OpenGame open(dir.path());
    AnimationPlayer player(open.table, open.global);
    // Without an edition the request is ignored, which is a different outcome from a load that was
    // tried and failed.
    EXPECT_EQ(player.Load(0, 0, 0).outcome, Outcome::Ignored);  // no edition yet
    ASSERT_TRUE(player.ChooseEdition(DataSet::Base));
    EXPECT_EQ(player.count(), 3);
    EXPECT_EQ(player.highestDirection(), -1);

    // The rows run in order on one player. A scan is reported when the record number differs from
    // the row before, even if the load then fails; other directions and actions of the same record
    // reuse it. Record 1 is scanned again in the last row because record 2 came in between, so
    // only the latest scan is kept. The interval is the cycle divided by the frames in whole
    // milliseconds, so 7 / 8 gives 0.
    const struct {
        std::int32_t number, direction, action;
        Outcome outcome;
        bool scans;
        std::string actionName;  // of the fields, when playing
        unsigned interval;
    } steps[] = {
        {0, 0, 0, Outcome::Playing, true, "站立", 200},
        {0, 0, 0, Outcome::Unchanged, false, "站立", 200},
        {0, 0, 1, Outcome::Playing, false, "走路", 100},  // 800 / 8
        {0, 0, 5, Outcome::Playing, false, "", 0},         // 7 / 8: the shortest
        {0, 3, 0, Outcome::Playing, false, "站立", 0},     // negative cycle
        {0, 1, 25, Outcome::Playing, false, "25", 200},    // no name: its number
        {0, 2, 0, Outcome::Failed, false, "", 0},          // no frames
        {1, 3, 0, Outcome::Failed, true, "", 0},           // record 1 has direction 0 only
        {2, 0, 0, Outcome::Failed, true, "", 0},           // its picture does not exist
        {1, 0, 0, Outcome::Playing, true, "站立", 300},
    };
    for (const auto& s : steps) {
        const std::string what =
            std::to_string(s.number) + "/" + std::to_string(s.direction) + "/" + std::to_string(s.action);
        const auto result = player.Load(s.number, s.direction, s.action);
        EXPECT_EQ(result.outcome, s.outcome) << what;
        EXPECT_EQ(result.scan.has_value(), s.scans) << what;
        if (result.scan) {
            EXPECT_EQ(player.highestDirection(), result.scan->highestDirection) << what;
        }
        // An Unchanged request leaves the running sequence alone, so only a failure stops playing.
        EXPECT_EQ(player.Playing(), s.outcome != Outcome::Failed) << what;
        if (s.outcome == Outcome::Playing) {
            EXPECT_EQ(player.frameIndex(), 0) << what;
            EXPECT_EQ(player.interval(), s.interval) << what;
            // An empty name in the table means that the name is not checked in that row, not that
            // the player has none.
            if (!s.actionName.empty()) {
                EXPECT_EQ(player.Fields().actionName, s.actionName) << what;
            }
            // Requests count animations from 0, while the archive's own record numbers in this
            // game start at 2375: request 1 is record 2376.
            EXPECT_EQ(player.currentRecord(), s.number + 2375) << what;
        }
        if (s.outcome == Outcome::Failed) {
            EXPECT_EQ(player.Fields(), viewer::AnimationFields{}) << what;
        }
    }
    // Record 1 (2376): one sequence, direction 0 and action 0.
    EXPECT_EQ(player.highestDirection(), 0);
    EXPECT_EQ(player.highestAction(), 0);
    const auto fields = player.Fields();
    EXPECT_EQ(fields, (viewer::AnimationFields{"3", "501", "站立", "300毫秒", "1", "1", "全局"}));
}

TEST_F(AnimationPlayerTest, TicksWrapAndTellWhenTheRunChangesAndTheCanvasHoldsEveryRun) {
    WriteSmallGame(dir.path(), SmallAnimations());
    OpenGame open(dir.path());
    AnimationPlayer player(open.table, open.global);
    player.ChooseEdition(DataSet::Base);
    ASSERT_EQ(player.Load(0, 0, 0).outcome, Outcome::Playing);
    // Pictures 7, 7, 9, 7: runs 0, 0, 1, 2.
    const struct {
        // Tells whether the run changed, not whether the frame did. Going from frame 0 to 1 stays
        // in run 0 and gives false. Going from frame 3 back to 0 gives true although both show
        // picture 7, because they belong to runs 2 and 0.
        int frame, run;
        bool changed;
    } ticks[] = {{1, 0, false}, {2, 1, true}, {3, 2, true}, {0, 0, true}, {1, 0, false}};
    for (const auto& t : ticks) {
        EXPECT_EQ(player.Tick(), t.changed) << t.frame;
        EXPECT_EQ(player.frameIndex(), t.frame);
        EXPECT_EQ(player.CurrentRun(), t.run);
    }
    // Picture 7 lies at (-2, -3) around the anchor, picture 9 at (-1, -1),
    // both 4 × 3, whatever NormaliseRunOffsets made of the offsets.
    EXPECT_EQ(player.RunBox(0), (viewer::AnchorBox{-2, -3, 4, 3}));
    EXPECT_EQ(player.RunBox(1), (viewer::AnchorBox{-1, -1, 4, 3}));
    // The canvas is the smallest box around all runs. Picture 7 covers x from -2 to 2 and y from
    // -3 to 0, picture 9 covers x from -1 to 3 and y from -1 to 2. Together they span -2 to 3 and
    // -3 to 2, which makes 5 × 5 from (-2, -3).
    EXPECT_EQ(player.Canvas(), (viewer::AnchorBox{-2, -3, 5, 5}));
    // The stored offset is no longer negative although the box of run 0 starts at -2, so a run's
    // place has to be taken from RunBox and not from this offset.
    EXPECT_GE(player.animation().runs[0].image.info.offsetX, 0);

    player.ArchivesReopened();
    EXPECT_FALSE(player.Playing());
    EXPECT_EQ(player.edition(), -1);
    // A timer tick that arrives after the archives were reopened must do no harm: with nothing
    // loaded it reports no change.
    EXPECT_FALSE(player.Tick());
    EXPECT_EQ(player.CurrentRun(), -1);
}

TEST_F(AnimationPlayerTest, EditionsWithoutAnimationsOrWithClosedFilesLoadNothing) {
    WriteSmallGame(dir.path() / "none", {}, 2375);
    OpenGame none(dir.path() / "none");
    AnimationPlayer empty(none.table, none.global);
    empty.ChooseEdition(DataSet::Base);
    EXPECT_FALSE(empty.HasNumbers());
    EXPECT_EQ(empty.Load(0, 0, 0).outcome, Outcome::Ignored);

    demo::WriteSampleGame(dir.path() / "sample");
    // Has to happen before the folder is opened below, since the list of editions on offer depends
    // on which files are found then.
    std::filesystem::remove(dir.path() / "sample" / "BIN/AnimeV3_8.bin");
    OpenGame sample(dir.path() / "sample");
    AnimationPlayer player(sample.table, sample.global);
    // V3 is not offered: an edition missing a file is not opened at all.
    EXPECT_EQ(player.Editions(), (std::vector<DataSet>{DataSet::Base, DataSet::Ex, DataSet::Puk2}));
    player.ChooseEdition(DataSet::V3);
    EXPECT_EQ(player.count(), 0);
    // Unlike the game without animations above, this load counts as Failed and not as Ignored. The
    // action asked for is kept all the same, as requestedAction shows.
    EXPECT_EQ(player.Load(0, 0, 1).outcome, Outcome::Failed);
    EXPECT_EQ(player.requestedAction(), 1);
}

TEST(LaunchOptions, ParsesTheWindowsCommandLineAndRefusesTheRest) {
    using viewer::StartPage;
    const struct {
        std::vector<std::string> arguments;
        std::string error;  // a part of the reason, empty when accepted
        // Rows that stop early take these defaults, so an empty command line starts on the
        // settings page with nothing chosen. In the accepted rows, --picture and --animation
        // select their page without --page. A zoom of "fit" is stored as 0, yet a typed 0 is
        // refused.
        StartPage page = StartPage::Settings;
        std::optional<DataSet> set = std::nullopt;
        std::optional<std::int32_t> picture = std::nullopt, animation = std::nullopt;
        std::optional<int> zoom = std::nullopt;
    } cases[] = {
        {{}, ""},
        {{"/games/sa", "--dataset", "0", "--picture", "5", "--zoom", "4"}, "", StartPage::Pictures, DataSet::Base, 5,
         std::nullopt, 4},
        {{"--animation=3", "--direction", "2", "--action=1", "--dataset=puk2", "--zoom", "fit"}, "",
         StartPage::Animations, DataSet::Puk2, std::nullopt, 3, 0},
        {{"--page", "animations", "--dataset", "V3"}, "", StartPage::Animations, DataSet::V3},
        {{"--bogus"}, "unknown option --bogus"},
        {{"--page", "maps"}, "bad value for --page"},
        {{"--dataset", "4"}, "bad value for --dataset"},
        {{"--picture", "-1"}, "bad value for --picture"},
        {{"--picture", "4294967296"}, "bad value for --picture"},
        {{"--zoom", "17"}, "bad value for --zoom"},
        {{"--zoom", "0"}, "bad value for --zoom"},
        {{"--picture"}, "needs a value"},
        {{"--picture", "1", "--animation", "2"}, "exclude each other"},
        {{"--direction", "1"}, "need --animation"},
        {{"--page", "pictures", "--animation", "2"}, "belongs to"},
        {{"--page", "settings", "--picture", "2"}, "not the settings page"},
        {{"a", "b"}, "more than one game folder"},
    };
    // The expected errors below are English, so the language must be set before parsing. The
    // switch further down leaves Simplified Chinese set at the end, the language in which the
    // other tests here write their expected texts.
    SetLanguage(Language::English);
    for (const auto& c : cases) {
        std::string what;
        for (const auto& a : c.arguments) what += a + " ";
        const auto parsed = viewer::ParseLaunchOptions(c.arguments);
        if (!c.error.empty()) {
            ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << what;
            EXPECT_NE(std::get<std::string>(parsed).find(c.error), std::string::npos)
                << what << ": " << std::get<std::string>(parsed);
            continue;
        }
        // The message may read the variant as a string because GoogleTest evaluates it only when
        // the check fails, and then the variant holds the error text.
        ASSERT_TRUE(std::holds_alternative<viewer::LaunchOptions>(parsed)) << what << std::get<std::string>(parsed);
        const auto& options = std::get<viewer::LaunchOptions>(parsed);
        EXPECT_EQ(options.StartingPage(), c.page) << what;
        EXPECT_EQ(options.dataSet, c.set) << what;
        EXPECT_EQ(options.picture, c.picture) << what;
        EXPECT_EQ(options.animation, c.animation) << what;
        EXPECT_EQ(options.zoom, c.zoom) << what;
    }
    // rfind with position 0 finds the text only at the very start, so this checks the beginning
    // and leaves the rest of the usage text free.
    EXPECT_EQ(viewer::LaunchUsage("kavelo").rfind("usage: kavelo", 0), 0u);

    // In Chinese, and --lang looked up before the rest is parsed.
    SetLanguage(Language::SimplifiedChinese);
    EXPECT_EQ(std::get<std::string>(viewer::ParseLaunchOptions({"--bogus"})), "未知选项 --bogus");
    EXPECT_EQ(viewer::LaunchUsage("kavelo").rfind("用法: kavelo", 0), 0u);
    // The language is found even though "maps" is a page that ParseLaunchOptions refuses, so the
    // refusal itself can be given in that language.
    EXPECT_EQ(viewer::LanguageAsked({"--page", "maps", "--lang", "en"}), Language::English);
    // Case does not matter in the value, and both "--lang=x" and "--lang x" are understood. An
    // unknown language or a missing value gives no language rather than an error.
    EXPECT_EQ(viewer::LanguageAsked({"--lang=ZH-HANS"}), Language::SimplifiedChinese);
    EXPECT_EQ(viewer::LanguageAsked({"--lang", "zh-Hant"}), Language::TraditionalChinese);
    EXPECT_EQ(viewer::LanguageAsked({"--lang", "fr"}), std::nullopt);
    EXPECT_EQ(viewer::LanguageAsked({"--lang"}), std::nullopt);
}


TEST(Stepping, KeysAndWheelStepAndWrapLikeTheSpinControl) {
    using viewer::Step;
    // A start outside the range is not wrapped by arithmetic: from 42 of 10, Next goes to 0 and
    // not to 3, and Previous goes to 9. The same holds for -1, when nothing is chosen yet. With a
    // count of zero or less there is nowhere to go, and the result is -1.
    const struct {
        std::int64_t from, count;
        Step step;
        std::int64_t to;
    } cases[] = {
        {3, 10, Step::Next, 4},      {9, 10, Step::Next, 0},       {3, 10, Step::Previous, 2},
        {0, 10, Step::Previous, 9},  {5, 10, Step::First, 0},      {5, 10, Step::Last, 9},
        {-1, 10, Step::Next, 0},     {-1, 10, Step::Previous, 9},  {42, 10, Step::Next, 0},
        {42, 10, Step::Previous, 9}, {0, 1, Step::Next, 0},        {0, 0, Step::Next, -1},
        {0, -5, Step::Last, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(viewer::StepFrom(c.from, c.count, c.step), c.to)
            << c.from << " of " << c.count << " step " << static_cast<int>(c.step);

    // Notched wheels step once a notch; fine-grained ones once the eighths
    // add up to a notch. Towards the user (negative delta) is forward.
    viewer::WheelSteps wheel;
    const struct {
        int delta, steps;
    } turns[] = {{-120, 1}, {120, -1}, {-360, 3}, {-40, 0}, {-40, 0}, {-40, 1}, {30, 0}, {90, -1}};
    // One wheel object takes all the turns, since it keeps what is left over between them. Three
    // turns of -40 add up to -120 and step once, on the third; 30 and then 90 make one step back.
    for (const auto& t : turns) EXPECT_EQ(wheel.Turn(t.delta), t.steps) << t.delta;
}

TEST_F(AnimationPlayerTest, PausesStepsAndRunsAtTheChosenSpeedOnItsClock) {
    WriteSmallGame(dir.path(), SmallAnimations());
    OpenGame open(dir.path());
    AnimationPlayer player(open.table, open.global);
    player.ChooseEdition(DataSet::Base);
    // Pictures 7, 7, 9, 7 (runs 0, 0, 1, 2), 200 ms a frame.
    ASSERT_EQ(player.Load(0, 0, 0).outcome, Outcome::Playing);
    EXPECT_EQ(player.TimerInterval(), 200u);
    // The time shown is that of the current frame's start, the frame index times 200 ms: 0 for the
    // first frame and 600 for the fourth.
    EXPECT_EQ(player.PlaybackStatus(), "帧 1/4 · 图 1/3 · 0/800毫秒 · 1×");

    // 1×: a frame per 200 ms of the clock, and time left over carries on.
    EXPECT_FALSE(player.Advance(150));
    EXPECT_EQ(player.frameIndex(), 0);
    // False although the frame moves: the 150 ms kept from before and these 50 fill one frame, but
    // frames 0 and 1 belong to the same run, so the picture need not change.
    EXPECT_FALSE(player.Advance(50));
    EXPECT_EQ(player.frameIndex(), 1);
    EXPECT_TRUE(player.Advance(200));
    EXPECT_EQ(player.frameIndex(), 2);

    // Paused, the clock stands still; "," and "." step and wrap.
    player.SetPaused(true);
    // Time passed while paused is dropped, not saved up. Otherwise the first Advance after the
    // pause below would move by more than one frame.
    EXPECT_FALSE(player.Advance(5000));
    EXPECT_EQ(player.frameIndex(), 2);
    EXPECT_TRUE(player.StepFrame(1));
    EXPECT_EQ(player.frameIndex(), 3);
    EXPECT_TRUE(player.StepFrame(1));
    EXPECT_EQ(player.frameIndex(), 0);
    EXPECT_TRUE(player.StepFrame(-1));
    EXPECT_EQ(player.frameIndex(), 3);
    EXPECT_EQ(player.PlaybackStatus(), "帧 4/4 · 图 3/3 · 600/800毫秒 · 1× · 已暂停");

    // Speeds change the clock, never the archive's timing.
    const struct {
        int quarters;
        unsigned timer;
        unsigned elapsed;
        int frames;  // advanced by elapsed
    } speeds[] = {{1, 800, 800, 1}, {2, 400, 400, 1}, {8, 100, 400, 4}, {16, 50, 200, 4}};
    // Speed is counted in quarters, so the timer is 200 × 4 / quarters: 800 ms at 1 and 50 ms at
    // 16. Each elapsed time is a whole number of timer intervals, so nothing is left over for the
    // next row. Starting from frame 3, the rows end on frames 0, 1, 1 and 1.
    for (const auto& s : speeds) {
        player.SetPaused(false);
        player.SetSpeed(s.quarters);
        EXPECT_EQ(player.TimerInterval(), s.timer) << s.quarters;
        const int before = player.frameIndex();
        player.Advance(s.elapsed);
        EXPECT_EQ(player.frameIndex(), (before + s.frames) % 4) << s.quarters;
        EXPECT_EQ(player.interval(), 200u);
    }
    EXPECT_NE(player.PlaybackStatus().find("4×"), std::string::npos);

    // Intervals under the shortest tick: several frames a tick at 4×.
    ASSERT_EQ(player.Load(0, 0, 5).outcome, Outcome::Playing);
    EXPECT_EQ(player.interval(), 0u);
    EXPECT_EQ(player.TimerInterval(), viewer::kShortestTickMs);
    player.Advance(viewer::kShortestTickMs);
    // The speed is still 4× from the last row, as loading does not reset it. An interval of 0
    // counts as one shortest tick at 1×, so a single tick now covers four frames.
    EXPECT_EQ(player.frameIndex(), 4);
}

TEST_F(AnimationPlayerTest, NamesTheDirectionsAndActionsAndSaysWhichPairIsMissing) {
    EXPECT_EQ(viewer::DirectionText(0), "↑ 北");
    EXPECT_EQ(viewer::DirectionText(5), "↙ 西南");
    // Numbers outside the named directions are shown as plain digits, so an odd value in an
    // archive still has a text.
    EXPECT_EQ(viewer::DirectionText(8), "8");
    EXPECT_EQ(viewer::DirectionText(-1), "-1");

    WriteSmallGame(dir.path(), SmallAnimations());
    OpenGame open(dir.path());
    AnimationPlayer player(open.table, open.global);
    player.ChooseEdition(DataSet::Base);
    ASSERT_EQ(player.Load(0, 0, 0).outcome, Outcome::Playing);
    // Answers for the record loaded last, whichever of its pairs is playing. A direction the
    // record lacks gives an empty list.
    EXPECT_EQ(player.ActionsIn(0), (std::vector<std::int32_t>{0, 1, 5}));
    EXPECT_EQ(player.ActionsIn(1), (std::vector<std::int32_t>{25}));
    EXPECT_EQ(player.ActionsIn(7), (std::vector<std::int32_t>{}));
    EXPECT_TRUE(player.HasSequence(3, 0));
    EXPECT_FALSE(player.HasSequence(3, 1));
    EXPECT_EQ(player.failure(), "");

    // A pair the record lacks: nothing plays, nothing of the sequence before
    // stays in the fields, and the status line says what is missing.
    EXPECT_EQ(player.Load(0, 3, 1).outcome, Outcome::Failed);
    EXPECT_EQ(player.Fields(), viewer::AnimationFields{});
    EXPECT_EQ(player.PlaybackStatus(), "");
    // Direction 3 exists in this record, but only with action 0, so the message names the pair.
    // The loads below fail although the record has the pair asked for: one lacks its picture, the
    // other has no frames.
    EXPECT_EQ(player.failure(), "动画 0 没有方向 ↘ 东南 的动作 1（走路）");
    // Other failures say their own reason.
    EXPECT_EQ(player.Load(2, 0, 0).outcome, Outcome::Failed);
    EXPECT_FALSE(player.failure().empty());
    EXPECT_EQ(player.Load(0, 2, 0).outcome, Outcome::Failed);
    EXPECT_NE(player.failure().find("帧数"), std::string::npos) << player.failure();
    EXPECT_EQ(player.Load(0, 0, 0).outcome, Outcome::Playing);
    // A successful load clears the reason of the failure before it.
    EXPECT_EQ(player.failure(), "");
}

TEST_F(AnimationPlayerTest, RecordsOpenOnAPairTheyHaveAndStepsStayAmongTheirPairs) {
    WriteSmallGame(dir.path(), SparseAnimations());
    OpenGame open(dir.path());
    AnimationPlayer player(open.table, open.global);
    player.ChooseEdition(DataSet::Base);

    // What the page does: Open for a record chosen (edition, list, Left and
    // Right), the steps for Up/Down and Page Up/Down, Load for typed values.
    enum Op { OpenRecord, LoadTyped, Direction, Action };
    const struct {
        Op op;
        int value;  // the record to open or load, or the step
        std::int32_t direction, action;  // shown afterwards
        bool plays;
    } steps[] = {
        {OpenRecord, 1, 0, 0, true},  // the record has the pair asked for
        {Action, 1, 0, 1, true},
        {Action, 1, 0, 6, true},  // past 2 to 5, which it lacks
        {Action, 1, 0, 0, true},  // wraps
        {Action, -1, 0, 6, true},
        {Direction, 1, 2, 1, true},  // direction 2 lacks action 6: its lowest
        {Direction, 1, 4, 0, true},
        {Direction, 1, 0, 0, true},  // wraps; action 0 is kept
        {Direction, -1, 4, 0, true},
        {OpenRecord, 0, 3, 1, true},  // lacks direction 4: its lowest pair
        {Action, 1, 3, 5, true},
        {Direction, 1, 3, 5, true},  // its only direction
        {OpenRecord, 2, 0, 1, true},
        {Direction, 1, 2, 1, true},
        {OpenRecord, 1, 2, 1, true},  // has the pair on display: kept
        {LoadTyped, 1, 0, 3, false},  // typed values load as typed
        {Action, 1, 0, 6, true},      // from an action it lacks, the next it has
        {LoadTyped, 1, 0, 3, false},
        {Action, -1, 0, 1, true},
        {LoadTyped, 1, 1, 0, false},
        {Direction, 1, 2, 1, true},  // from a direction it lacks, the next it has
    };
    // These play the part of the page's fields and carry over from row to row. After a typed pair
    // that fails they hold that pair, and the next step starts from there.
    std::int32_t number = 0, direction = 0, action = 0;
    int line = 0;
    for (const auto& s : steps) {
        const std::string what = "step " + std::to_string(++line);
        AnimationPlayer::LoadResult result;
        switch (s.op) {
            case OpenRecord:
                number = s.value;
                // Takes the pair on display as a wish. If the record has it, it is kept; otherwise
                // the record's lowest pair is opened, as when record 0 is asked for (4, 0) and
                // opens on (3, 1).
                result = player.Open(number, direction, action);
                break;
            case LoadTyped:
                number = s.value;
                result = player.Load(number, s.direction, s.action);
                break;
            case Direction: {
                // Gives back a direction and an action, because the new direction may lack the
                // current action. StepAction stays within the direction and returns the action
                // alone.
                const auto pair = player.StepDirection(direction, action, s.value);
                ASSERT_TRUE(pair) << what;
                result = player.Load(number, pair->first, pair->second);
                break;
            }
            case Action: {
                const auto next = player.StepAction(direction, action, s.value);
                ASSERT_TRUE(next) << what;
                result = player.Load(number, direction, *next);
                break;
            }
        }
        // Taken from the result and not from the request, since Open may have settled on another
        // pair than the one it was given.
        direction = result.direction;
        action = result.action;
        EXPECT_EQ(direction, s.direction) << what;
        EXPECT_EQ(action, s.action) << what;
        EXPECT_EQ(player.Playing(), s.plays) << what;  // Unchanged when it plays already
        if (s.plays) {
            EXPECT_EQ(player.currentRecord(), number + 2375) << what;
            EXPECT_EQ(player.currentDirection(), s.direction) << what;
            EXPECT_EQ(player.currentAction(), s.action) << what;
        }
    }
    // A direction the record lacks has no action to step through.
    EXPECT_EQ(player.StepAction(1, 0, 1), std::nullopt);
    // Nothing is known of a record that cannot be read: it is asked as given.
    const auto unreadable = player.Open(7, 5, 5);
    EXPECT_EQ(unreadable.outcome, Outcome::Failed);
    EXPECT_EQ(unreadable.direction, 5);
    EXPECT_EQ(unreadable.action, 5);
}

TEST(RecentFolders, NewestFirstOnceEachAndNoMoreThanTheLimit) {
    using viewer::WithRecentFolder;
    // Folders end in the platform's separator once remembered.
    const auto folder = [](const std::string& name) { return name + test::kPathSeparator; };
    EXPECT_EQ(WithRecentFolder({}, "/games/a"), (std::vector<std::string>{folder("/games/a")}));
    EXPECT_EQ(WithRecentFolder({folder("/games/a"), folder("/games/b")}, "/games/b"),
              (std::vector<std::string>{folder("/games/b"), folder("/games/a")}));
    // Empty entries are dropped, and "/games/a" with and without its separator counts as one
    // folder. Adding an empty name adds nothing but still tidies the list.
    EXPECT_EQ(WithRecentFolder({folder("/games/a"), "", "/games/a"}, ""), (std::vector<std::string>{folder("/games/a")}));
    std::vector<std::string> many;
    for (int i = 0; i < 20; ++i) many = WithRecentFolder(many, "/g" + std::to_string(i));
    ASSERT_EQ(many.size(), viewer::kMaxRecentFolders);
    EXPECT_EQ(many.front(), folder("/g19"));
    // The oldest folders fall off the end. After /g0 to /g19 the list holds the newest
    // kMaxRecentFolders, so with a limit of 8, for example, the last would be /g12.
    EXPECT_EQ(many.back(), folder("/g" + std::to_string(20 - viewer::kMaxRecentFolders)));
    // A folder named from the current folder is kept from the root, once.
    const std::string here = Utf8FromPath(std::filesystem::current_path() / "games");
    EXPECT_EQ(WithRecentFolder({}, "games"), (std::vector<std::string>{folder(here)}));
    // "./games" has to be reduced to the same path as "games"; otherwise one folder would be
    // listed twice.
    EXPECT_EQ(WithRecentFolder({folder(here)}, "." + test::kPathSeparator + "games"),
              (std::vector<std::string>{folder(here)}));
}

TEST(SettingsFile, TheCurrentFolderWinsElseTheUsersConfigurationFolder) {
    TempDir here, config;
    const auto inConfig = config.path() / "kavelo" / "Kavelo.ini";
    // The location is returned although neither the file nor its folder exists there yet. With no
    // configuration folder known, the next line falls back to the current one.
    EXPECT_EQ(SettingsFileLocation(here.path(), config.path()), inConfig);
    EXPECT_EQ(SettingsFileLocation(here.path(), {}), here.path() / "Kavelo.ini");
    WriteText(here.path() / "Kavelo.ini", "/games/a\r\n");
    // The same call as at the start, with another answer: the mere presence of the file in the
    // current folder decides, so it has to be written after the first two checks.
    EXPECT_EQ(SettingsFileLocation(here.path(), config.path()), here.path() / "Kavelo.ini");
}

TEST_F(AnimationPlayerTest, RecordListNamesEveryRecordOffTheCallersThreadAndFilters) {
    WriteSmallGame(dir.path(), SmallAnimations());
    OpenGame open(dir.path());
    viewer::AnimationList list(open.table);
    list.Reset(DataSet::Base, AnimationCount(open.table, DataSet::Base));
    // The rows are there as soon as Reset returns, before any names have been read. The row texts
    // are checked only after the wait, when the other thread is done.
    EXPECT_EQ(list.rows(), (std::vector<std::int32_t>{0, 1, 2}));
    list.Prioritise({2});
    list.WaitUntilComplete();
    ASSERT_TRUE(list.Complete());
    // Each action is named once, however many directions have it: action 0 occurs in directions 0,
    // 2 and 3 of this record. An action without a name appears as its number.
    EXPECT_EQ(list.RowText(0), "0  站立 走路 攻击 25");
    EXPECT_EQ(list.RowText(1), "1  站立");

    const struct {
        const char* filter;
        // A filter of digits is matched against the record number alone, so "25" finds nothing
        // although the text of record 0 contains it. Other text is matched against the action
        // names. Each filter starts from all records again, not from the rows the last one left.
        std::vector<std::int32_t> rows;
    } filters[] = {{"", {0, 1, 2}}, {" 1 ", {1}}, {"走路", {0}}, {"站立", {0, 1, 2}}, {"飞", {}}, {"25", {}}};
    for (const auto& f : filters) {
        list.SetFilter(f.filter);
        EXPECT_EQ(list.rows(), f.rows) << '"' << f.filter << '"';
    }

    // A record that cannot be read is listed as such; no edition, no rows.
    viewer::AnimationList beyond(open.table);
    // The count is taken as given: the game has three records, so rows 3 and 4 cannot be read.
    // They still complete, otherwise the wait would not end.
    beyond.Reset(DataSet::Base, 5);
    beyond.WaitUntilComplete();
    EXPECT_EQ(beyond.RowText(4), "4  （无法读取）");
    beyond.Reset(std::nullopt, 0);
    EXPECT_TRUE(beyond.rows().empty());
}

}  // namespace
}  // namespace kavelo::test

TEST(ModelTexts, FillInReplacesNumberedPlaceholdersOnceAndTrAsksTheTranslator) {
    using kavelo::model::FillIn;
    EXPECT_EQ(FillIn("图片 %1 / %2", {"3", "10"}), "图片 3 / 10");
    // The number in the placeholder picks the argument, not its place in the text, so a
    // translation may change the word order.
    EXPECT_EQ(FillIn("%2-%1", {"a", "b"}), "b-a");
    EXPECT_EQ(FillIn("%1", {"%2"}), "%2");         // arguments are not expanded again
    EXPECT_EQ(FillIn("%3 100%", {"x"}), "%3 100%");  // missing argument and a lone % stay
    EXPECT_EQ(kavelo::model::Tr("确定"), "确定");
    kavelo::model::SetTranslator([](const char* s) { return std::string("en:") + s; });
    EXPECT_EQ(kavelo::model::Tr("确定"), "en:确定");
    // The translator stays in force beyond this test, so it has to be removed here; without one,
    // Tr returns its text unchanged, as the first check expects.
    kavelo::model::SetTranslator(nullptr);
}
