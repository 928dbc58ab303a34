/*
 * Tests the browsing parts that need no window: the filtered and selectable list of pictures, the
 * thumbnail cache, the order in which thumbnails are requested, the thumbnail size steps and the
 * launch options. The model tests run on a small game written to disk, whose widths, maps and
 * palettes follow from the picture number, so expected lists can be worked out by hand. A filter
 * turns picture numbers into list positions; clicks use positions while selections and batches use
 * picture numbers. Slow filters go through a job that is made into a listing and handed back to
 * the model.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "browse_cache.h"
#include "browse_model.h"
#include "catalogue.h"
#include "file_names.h"
#include "launch_options.h"
#include "picture_writer.h"
#include "sample_game.h"
#include "test_support.h"

namespace kavelo::test {
namespace {

using viewer::BrowseModel;
using viewer::ClickKeys;
using Numbers = std::vector<std::int32_t>;

// Twelve Base pictures: picture k is (1 + k % 4) wide and 2 high, on map
// 100 + k / 3; the even ones carry an own palette (version 2).
void WriteBrowseGame(const std::filesystem::path& root) {
    demo::PictureArchiveWriter pictures;
    for (int k = 0; k < 12; ++k) {
        const int width = 1 + k % 4;
        const std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * 2), static_cast<std::uint8_t>(k + 1));
        // The palette decides paletteLength and goes with the version, so filters on either split
        // the pictures into even and odd.
        const std::vector<std::uint8_t> palette = k % 2 == 0 ? std::vector<std::uint8_t>(48, 7) : std::vector<std::uint8_t>{};
        pictures.Add(demo::MakeInfo(k, width, 2, 0, 0, 100 + k / 3),
                     demo::MakePictureRecord(k % 2 == 0 ? 2 : 1, pixels, palette));
    }
    pictures.Save(root / demo::kSampleArchiveNames[0], root / demo::kSampleArchiveNames[1]);
    // The second pair of archives exists but is empty, so Base is the one edition the model can
    // offer.
    for (int i : {2, 3}) demo::WriteFile(root / demo::kSampleArchiveNames[i], {});
}

// The table must be declared before the folder that is built on it: members are constructed in
// this order and destroyed in reverse. The folder is opened in the constructor's body, once both
// exist.
struct OpenGame {
    explicit OpenGame(const std::filesystem::path& root) {
        game.Open(root.string() + "/");
    }
    ArchiveTable table;
    GameFolder game{table};
};

// The order of the members is the set-up: the folder is made, the game is written into it, the
// archives are opened, and the model is built on the filled table. Moving one of them up would
// open archives that are not there yet. Each test gets a fresh fixture, so selections and filters
// do not carry over.
class BrowseModelTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(model.ChooseEdition(DataSet::Base)); }
    TempDir dir;
    // A member only so that its initialiser runs between dir and open; the comma gives the lambda
    // a value to store.
    bool written = [this] { return WriteBrowseGame(dir.path()), true; }();
    OpenGame open{dir.path()};
    BrowseModel model{open.table};
};

// The cases run on one model, each filter replacing the last. A blank filter shows the bare total,
// others "matches / total". Ranges include both ends, field names ignore case, and numbers may be
// hexadecimal or negative. For "index=9..10 or WIDTH=1" the widths give 0, 4 and 8 and the range
// adds 9 and 10, listed in number order. A filter that matches nothing is still a valid filter.
TEST_F(BrowseModelTest, FiltersListMatchingPhysicalNumbersInOrder) {
    const struct {
        const char* filter;
        Numbers matches;
        const char* count;
    } cases[] = {
        {"", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "12"},
        {"  ", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "12"},
        {"mapNumber=102", {6, 7, 8}, "3 / 12"},
        {"width>=3 and mapNumber<=101", {2, 3}, "2 / 12"},
        {"index=9..10 or WIDTH=1", {0, 4, 8, 9, 10}, "5 / 12"},
        {"not paletteLength=0", {0, 2, 4, 6, 8, 10}, "6 / 12"},
        {"version=1 and index>=0x8", {9, 11}, "2 / 12"},
        {"mapNumber=-5", {}, "0 / 12"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(model.SetFilter(c.filter)) << c.filter;
        EXPECT_EQ(model.matches(), c.matches) << c.filter;
        EXPECT_EQ(model.CountText(), c.count) << c.filter;
        EXPECT_EQ(model.filterError(), "");
    }
}

TEST_F(BrowseModelTest, BadFilterTellsItsColumnAndKeepsTheFilterInUse) {
    ASSERT_TRUE(model.SetFilter("mapNumber=101"));
    const Numbers before = model.matches();
    const struct {
        const char* filter;
        const char* start;
    } cases[] = {
        {"width>", "第 7 列："},
        {"mapNumber=101 and colour=2", "第 19 列："},
        {"(index=1", "第 9 列："},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(model.SetFilter(c.filter)) << c.filter;
        // Searching backwards from position 0 tests for a prefix; the size check below makes sure
        // that an explanation follows the column.
        EXPECT_EQ(model.filterError().rfind(c.start, 0), 0u) << model.filterError();
        EXPECT_GT(model.filterError().size(), std::string(c.start).size());
        EXPECT_EQ(model.matches(), before);
        // The faulty text is kept as typed, although the list still belongs to the filter before
        // it.
        EXPECT_EQ(model.filterText(), c.filter);
    }
    // Choosing the edition anew lists it by the filter last taken; a
    // mended filter clears the error.
    model.ArchivesReopened();
    // Succeeds although Base was chosen before, because reopening the archives made the model
    // forget its edition.
    ASSERT_TRUE(model.ChooseEdition(DataSet::Base));
    EXPECT_EQ(model.matches(), before);
    EXPECT_TRUE(model.SetFilter("index<2"));
    EXPECT_EQ(model.filterError(), "");
    EXPECT_EQ(model.matches(), (Numbers{0, 1}));
}

TEST_F(BrowseModelTest, HeaderFiltersAreListedElsewhereAndOnlyTheLatestListingIsTaken) {
    // With deferring on, SetFilter no longer reads the data headers itself. It leaves a job, which
    // the caller takes, runs through MakeListing and hands back with TakeListing.
    model.DeferHeaderScans(true);
    // An index filter is listed at once; a header filter waits for its scan,
    // handed out once.
    ASSERT_TRUE(model.SetFilter("mapNumber=102"));
    EXPECT_FALSE(model.listing());
    EXPECT_FALSE(model.TakeListingJob());
    ASSERT_TRUE(model.SetFilter("not paletteLength=0"));
    EXPECT_TRUE(model.listing());
    EXPECT_EQ(model.CountText(), "… / 12");
    // The old matches are gone while the scan is pending, so the list is empty rather than out of
    // date.
    EXPECT_EQ(model.size(), 0);
    const auto first = model.TakeListingJob();
    ASSERT_TRUE(first);
    EXPECT_FALSE(model.TakeListingJob());

    // Another header filter before the first scan came back: only its own
    // scan is taken; an index filter or another edition ends the wait.
    ASSERT_TRUE(model.SetFilter("version=1"));
    const auto second = model.TakeListingJob();
    ASSERT_TRUE(second);
    // The outdated listing comes back while a newer one is awaited. It must be refused without
    // ending that wait, or the second listing would have nothing to answer.
    EXPECT_FALSE(model.TakeListing(MakeListing(open.table, *first)));
    EXPECT_TRUE(model.listing());
    EXPECT_TRUE(model.TakeListing(MakeListing(open.table, *second)));
    EXPECT_FALSE(model.listing());
    EXPECT_EQ(model.matches(), (Numbers{1, 3, 5, 7, 9, 11}));
    EXPECT_EQ(model.CountText(), "6 / 12");

    ASSERT_TRUE(model.SetFilter("not paletteLength=0"));
    const auto third = model.TakeListingJob();
    ASSERT_TRUE(third);
    ASSERT_TRUE(model.SetFilter("index<2"));
    // Here nothing is awaited any more, as the index filter was listed at once; the late result
    // must not overwrite it.
    EXPECT_FALSE(model.TakeListing(MakeListing(open.table, *third)));
    EXPECT_EQ(model.matches(), (Numbers{0, 1}));
    // A scan stopped before its end lists nothing.
    ASSERT_TRUE(model.SetFilter("not paletteLength=0"));
    // Set before the scan starts, so the result is marked as stopped. Taking it would show an
    // unfinished list as complete, so the model refuses it and goes on waiting.
    const std::atomic<bool> stop{true};
    const auto stopped = MakeListing(open.table, *model.TakeListingJob(), &stop);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_FALSE(model.TakeListing(stopped));
    EXPECT_TRUE(model.listing());
}

TEST_F(BrowseModelTest, ChoosesOnlyOpenEditionsAndNotTheSameTwice) {
    EXPECT_EQ(model.Editions(), std::vector<DataSet>{DataSet::Base});
    // SetUp has already chosen Base, and choosing the current edition reports no change. Ex is
    // refused as its archives are empty, and neither call may disturb the edition or the count
    // checked below.
    EXPECT_FALSE(model.ChooseEdition(DataSet::Base));
    EXPECT_FALSE(model.ChooseEdition(DataSet::Ex));
    EXPECT_EQ(model.edition(), 0);
    EXPECT_EQ(model.count(), 12);
}

// Positions of the list under the filter "not index=3..5": 0 1 2 6 7 8 …
TEST_F(BrowseModelTest, ClicksSelectAsListViewsDo) {
    ASSERT_TRUE(model.SetFilter("not index=3..5"));
    // The first flag is shift, the second ctrl.
    const ClickKeys plain, shift{true, false}, ctrl{false, true}, both{true, true};
    const struct {
        const char* what;
        std::vector<std::pair<std::int32_t, ClickKeys>> clicks;
        Numbers selected;
    } cases[] = {
        {"a click selects one", {{1, plain}, {4, plain}}, {7}},
        {"shift spans from the anchor over the filtered list", {{1, plain}, {4, shift}}, {1, 2, 6, 7}},
        {"shift upwards, then shift again from the same anchor", {{4, plain}, {2, shift}, {5, shift}}, {7, 8}},
        {"ctrl toggles", {{1, plain}, {4, ctrl}, {1, ctrl}}, {7}},
        {"ctrl+shift adds a span", {{0, plain}, {4, ctrl}, {6, both}}, {0, 7, 8, 9}},
        {"shift with no anchor selects one", {{3, shift}}, {6}},
        {"clicks outside the list do nothing", {{2, plain}, {-1, plain}, {9, plain}}, {2}},
    };
    for (const auto& c : cases) {
        // Both steps are needed: a filter keeps selected pictures that it still lists, so setting
        // it again would not empty the selection.
        model.ClearSelection();
        ASSERT_TRUE(model.SetFilter("not index=3..5"));  // resets the anchor
        for (const auto& [position, keys] : c.clicks) model.Click(position, keys);
        EXPECT_EQ(model.Selected(), c.selected) << c.what;
        EXPECT_EQ(model.selectedCount(), static_cast<std::int32_t>(c.selected.size())) << c.what;
        for (std::int32_t p = 0; p < model.size(); ++p) {
            // IsSelected takes a list position while the expected values are picture numbers, so
            // NumberAt translates between them.
            const bool in = std::count(c.selected.begin(), c.selected.end(), model.NumberAt(p)) != 0;
            EXPECT_EQ(model.IsSelected(p), in) << c.what << " at " << p;
        }
    }
}

TEST_F(BrowseModelTest, SelectAllTakesTheListAndAFilterDropsWhatItHides) {
    ASSERT_TRUE(model.SetFilter("index>=6"));
    model.SelectAll();
    EXPECT_EQ(model.Selected(), (Numbers{6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(model.SelectionText(), "已选 6 幅");
    // Map 103 holds pictures 9 to 11, so 7 and 8 leave the list and with it the selection.
    ASSERT_TRUE(model.SetFilter("mapNumber=103 or index=6"));
    EXPECT_EQ(model.Selected(), (Numbers{6, 9, 10, 11}));
    // Widening the filter again brings nothing back.
    ASSERT_TRUE(model.SetFilter(""));
    EXPECT_EQ(model.Selected(), (Numbers{6, 9, 10, 11}));
    // Without a filter, positions and picture numbers are the same.
    EXPECT_EQ(model.PositionOf(9), 9);
    // Numbers could mean other pictures in reopened archives, so the selection and the list are
    // both emptied.
    model.ArchivesReopened();
    EXPECT_EQ(model.selectedCount(), 0);
    EXPECT_EQ(model.size(), 0);
}

TEST_F(BrowseModelTest, SelectionBatchWritesExactlyTheSelection) {
    // With nothing selected there is no batch at all, not one with a count of zero.
    EXPECT_FALSE(model.SelectionBatch({}).has_value());
    model.Click(2);
    model.Click(5, {false, true});
    model.Click(9, {false, true});
    const std::string out = dir.folder() + "out/";
    auto batch = model.SelectionBatch({out, "KV", ExportFormat::Bmp});
    ASSERT_TRUE(batch.has_value());
    // The batch spans from the lowest to the highest selected number, 2 to 9, which is eight
    // pictures. Those in between are passed over during the export: three are written and five
    // counted as not matching.
    EXPECT_EQ(batch->first, 2);
    EXPECT_EQ(batch->count, 8);
    // The selection changes after the batch was made: the batch keeps its own.
    model.SelectAll();
    Palette global(256, 0x00404040);
    const BatchResult result = ExportPictures(*batch, nullptr, open.table, global);
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(result.itemsWritten, 3);
    EXPECT_EQ(result.itemsNotMatching, 5);
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(out)) files.insert(entry.path().filename().string());
    std::set<std::string> expected;
    for (int n : {2, 5, 9})
        expected.insert(std::filesystem::path(PictureBaseName(out, "KV", DataSet::Base, n) + ".bmp").filename().string());
    // Comparing whole sets also catches a file written for a picture that was not selected.
    EXPECT_EQ(files, expected);
}

// The third argument of Put is the size charged against the limit of 100, independent of the
// value's real length. Two entries of 40 fit; the third would make 120, so the least recently used
// one is dropped and 80 remain.
TEST(ThumbnailCache, KeepsTheMostRecentlyUsedWithinItsBytes) {
    viewer::LruCache<int, std::string> cache(100);
    cache.Put(1, "a", 40);
    cache.Put(2, "b", 40);
    ASSERT_NE(cache.Get(1), nullptr);  // 1 is now the most recent
    cache.Put(3, "c", 40);             // over the limit: 2 goes
    EXPECT_TRUE(cache.Contains(1));
    EXPECT_FALSE(cache.Contains(2));
    EXPECT_EQ(*cache.Get(3), "c");
    EXPECT_EQ(cache.bytes(), 80u);
    // Putting a key again replaces its value and its size.
    cache.Put(1, "A", 60);
    EXPECT_EQ(cache.bytes(), 100u);
    EXPECT_EQ(*cache.Get(1), "A");
    // One value larger than everything is not kept and drops nothing.
    cache.Put(4, "huge", 101);
    EXPECT_FALSE(cache.Contains(4));
    EXPECT_EQ(cache.size(), 2u);
    // Many puts never pass the limit.
    for (int k = 10; k < 1000; ++k) {
        // Sizes run from 0 to 36, so entries that cost nothing are covered too.
        cache.Put(k, "x", static_cast<std::size_t>(k % 37));
        ASSERT_LE(cache.bytes(), cache.limit());
    }
    cache.Clear();
    EXPECT_EQ(cache.bytes(), 0u);
    EXPECT_EQ(cache.size(), 0u);
}

// The view covers positions from first up to but not including end. It is requested first, then up
// to "ahead" positions on the side being scrolled towards, then as many on the other side, nearest
// first. Scrolling down from 4..6 gives 7, 8 and then 3, 2. Both ends are cut to the list: a view
// of 8 to 30 in a list of 10 leaves 8 and 9, with nothing further ahead.
TEST(ThumbnailRequests, VisibleFirstThenAheadInTheScrollDirection) {
    const auto all = [](std::int32_t) { return true; };
    const auto notOdd = [](std::int32_t p) { return p % 2 == 0; };
    const struct {
        const char* what;
        std::int32_t first, end, total, ahead;
        bool forward;
        bool skipOdd;
        Numbers order;
    } cases[] = {
        {"down", 4, 7, 20, 2, true, false, {4, 5, 6, 7, 8, 3, 2}},
        {"up", 4, 7, 20, 2, false, false, {4, 5, 6, 3, 2, 7, 8}},
        {"at the top", 0, 3, 20, 2, false, false, {0, 1, 2, 3, 4}},
        {"at the end", 17, 20, 20, 2, true, false, {17, 18, 19, 16, 15}},
        {"view beyond the list", 8, 30, 10, 3, true, false, {8, 9, 7, 6, 5}},
        {"cached ones left out", 4, 7, 20, 2, true, true, {4, 6, 8, 2}},
        {"empty list", 0, 5, 0, 4, true, false, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(viewer::RequestOrder(c.first, c.end, c.total, c.ahead, c.forward,
                                       c.skipOdd ? std::function<bool(std::int32_t)>(notOdd) : all),
                  c.order)
            << c.what;
    }
}

TEST(ThumbnailSize, StepsStayWithinTheLimits) {
    EXPECT_EQ(viewer::StepThumbSize(viewer::kDefaultThumbSize, 1), viewer::kDefaultThumbSize + viewer::kThumbSizeStep);
    EXPECT_EQ(viewer::StepThumbSize(viewer::kMinThumbSize, -3), viewer::kMinThumbSize);
    // Starting one below the maximum shows that a step too large ends on the limit itself and is
    // not rejected.
    EXPECT_EQ(viewer::StepThumbSize(viewer::kMaxThumbSize - 1, 5), viewer::kMaxThumbSize);
}

TEST(BrowseLaunch, PageBrowseOpensTheBrowsePageWithItsEdition) {
    const auto parsed = viewer::ParseLaunchOptions({"/games/cg", "--page", "browse", "--dataset", "ex"});
    // Checked first because std::get throws when the variant holds the error text instead of the
    // options.
    ASSERT_TRUE(std::holds_alternative<viewer::LaunchOptions>(parsed));
    const auto& options = std::get<viewer::LaunchOptions>(parsed);
    EXPECT_EQ(options.StartingPage(), viewer::StartPage::Browse);
    EXPECT_EQ(options.dataSet, DataSet::Ex);
    // The browse page shows no single picture or animation, so naming one together with it is
    // refused with a message.
    for (const std::vector<std::string>& refused : {std::vector<std::string>{"--page", "browse", "--picture", "3"},
                                                   {"--page", "browse", "--animation", "3"}})
        EXPECT_TRUE(std::holds_alternative<std::string>(viewer::ParseLaunchOptions(refused))) << refused[3];
}

}  // namespace
}  // namespace kavelo::test
