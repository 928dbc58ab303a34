// What the window makes of a comparison without a window: the pixels in
// which two versions of a picture differ, and the comparison made off the
// window's thread, which a stop ends.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <span>
#include <memory>
#include <vector>

#include "browse_model.h"
#include "catalogue.h"
#include "comparison_run.h"
#include "picture_blink.h"
#include "palette_files.h"
#include "picture_reader.h"
#include "sample_game.h"
#include "test_support.h"

namespace kavelo::viewer {
namespace {

// A picture of rows given top row first, at offsets (x, y).
PictureImage Picture(std::vector<std::vector<std::uint8_t>> rows, int x = 0, int y = 0) {
    PictureImage picture;
    picture.info = {};
    picture.info.width = static_cast<std::int32_t>(rows.front().size());
    picture.info.height = static_cast<std::int32_t>(rows.size());
    picture.info.offsetX = x;
    picture.info.offsetY = y;
    // Stored bottom row first.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) picture.pixels.insert(picture.pixels.end(), row->begin(), row->end());
    return picture;
}

TEST(DifferingPixelsTest, MarksWhatLooksDifferentWhereBothVersionsLie) {
    const Palette palette{0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF0000};
    const Palette recoloured{0x000000, 0xFF0000, 0x00FF00, 0xFFFF00, 0xFF0000};
    const struct {
        const char* name;
        PictureImage before, after;
        const Palette& afterPalette;
        int left, top, width, height;
        std::vector<std::pair<int, int>> marked;  // from the anchor
    } cases[] = {
        {"the same", Picture({{1, 2}, {3, 1}}), Picture({{1, 2}, {3, 1}}), palette, 0, 0, 2, 2, {}},
        {"one pixel", Picture({{1, 2}, {3, 1}}), Picture({{1, 2}, {2, 1}}), palette, 0, 0, 2, 2, {{0, 1}}},
        // Another index of the same colour is no difference to the eye.
        {"same colour", Picture({{1, 2}}), Picture({{4, 2}}), palette, 0, 0, 2, 1, {}},
        {"palette", Picture({{1, 3}, {3, 3}}), Picture({{1, 3}, {3, 3}}), recoloured, 0, 0, 2, 2, {{1, 0}, {0, 1}, {1, 1}}},
        // Index 0 is transparent, like the outside of a picture.
        {"transparent", Picture({{0, 1}}), Picture({{1, 0}}), palette, 0, 0, 2, 1, {{0, 0}, {1, 0}}},
        {"moved", Picture({{1}}, -1, -1), Picture({{1}}, 0, 0), palette, -1, -1, 2, 2, {{-1, -1}, {0, 0}}},
        {"grown", Picture({{1}}), Picture({{1, 2}, {0, 2}}), palette, 0, 0, 2, 2, {{1, 0}, {1, 1}}},
    };
    for (const auto& c : cases) {
        const PixelDifference difference = DifferingPixels(c.before, palette, c.after, c.afterPalette);
        EXPECT_EQ(std::vector<int>({difference.left, difference.top, difference.width, difference.height}),
                  std::vector<int>({c.left, c.top, c.width, c.height}))
            << c.name;
        std::vector<std::pair<int, int>> marked;
        for (int y = difference.top; y < difference.top + difference.height; ++y)
            for (int x = difference.left; x < difference.left + difference.width; ++x)
                if (difference.Marked(x, y)) marked.emplace_back(x, y);
        EXPECT_EQ(marked, c.marked) << c.name;
        EXPECT_EQ(difference.count, static_cast<std::int64_t>(c.marked.size())) << c.name;
    }
}

class RunComparisonTest : public ::testing::Test {
protected:
    void SetUp() override {
        demo::SampleOptions options;
        options.basePictures = 300;
        demo::WriteSampleGame(dir.path() / "game", options);
        ArchiveTable table;
        GameFolder game(table);
        game.set_folder(NormaliseFolder((dir.path() / "game").string() + "/"));
        game.BuildPatternList();
        table.Reset(static_cast<std::uint32_t>(game.patterns().size()));
        game.OpenArchives();
        // The global palette the other side takes too: the first one.
        ListPalettes(game, global);
        installation = std::make_shared<const Installation>(std::move(table));
    }
    ComparisonJob Job(const std::filesystem::path& other) {
        ComparisonJob job;
        job.installation = installation;
        job.other = other.string();
        job.global = std::make_shared<const Palette>(global);
        job.jobs = 2;
        job.generation = 7;
        return job;
    }
    test::TempDir dir;
    Palette global;
    InstallationPtr installation;
};

TEST_F(RunComparisonTest, ComparesTheOpenEditionAndStopsWhenAsked) {
    const ComparisonOutcome same = RunComparison(Job(dir.path() / "game"));
    ASSERT_NE(same.comparison, nullptr) << FailureText(same.failure);
    EXPECT_EQ(same.generation, 7u);
    EXPECT_FALSE(same.comparison->result.Differs());
    EXPECT_EQ(same.comparison->result.newPictures, PictureCount(installation->table(), DataSet::Base));
    EXPECT_TRUE(same.comparison->Covers(installation, static_cast<int>(DataSet::Base)));
    EXPECT_FALSE(same.comparison->Covers(installation, static_cast<int>(DataSet::Ex)));

    std::atomic<bool> stop{true};
    const ComparisonOutcome stopped = RunComparison(Job(dir.path() / "game"), &stop);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.comparison, nullptr);

    // A folder that is no game is an error, not a comparison of nothing.
    std::filesystem::create_directories(dir.path() / "empty");
    const ComparisonOutcome empty = RunComparison(Job(dir.path() / "empty"));
    EXPECT_EQ(empty.comparison, nullptr);
    EXPECT_NE(FailureText(empty.failure), "");
}

// A status by a rule over the physical number.
class RuleStatus : public FilterStatus {
public:
    explicit RuleStatus(std::function<std::int64_t(std::int32_t)> rule) : rule_(std::move(rule)) {}
    std::int64_t Status(std::int32_t index) const override { return rule_(index); }
    std::span<const char* const> Words() const override { return StatusWords(); }

private:
    std::function<std::int64_t(std::int32_t)> rule_;
};

TEST_F(RunComparisonTest, TheBrowseFilterReadsTheStatusItIsGiven) {
    BrowseModel model(installation->table());
    ASSERT_TRUE(model.ChooseEdition(DataSet::Base));
    const std::int32_t count = model.count();
    // Without a comparison the field is a mistake.
    EXPECT_FALSE(model.SetFilter("status=fields"));
    EXPECT_NE(model.filterError(), "");
    EXPECT_EQ(model.size(), count);

    model.SetStatus(std::make_shared<RuleStatus>([](std::int32_t n) { return n % 3 == 0 ? 1 : 0; }));
    EXPECT_EQ(model.filterError(), "");
    EXPECT_EQ(model.size(), (count + 2) / 3);
    EXPECT_EQ(model.NumberAt(1), 3);

    // A mistake typed meanwhile keeps the last good filter, read against
    // the status given next.
    EXPECT_FALSE(model.SetFilter("status="));
    model.SetStatus(std::make_shared<RuleStatus>([](std::int32_t n) { return n < 10 ? 1 : 0; }));
    EXPECT_NE(model.filterError(), "");
    EXPECT_EQ(model.appliedFilterText(), "status=fields");
    EXPECT_EQ(model.size(), 10);

    // The comparison ends: every picture.
    model.SetStatus(nullptr);
    EXPECT_EQ(model.size(), count);
    EXPECT_EQ(model.appliedFilterText(), "");
}

}  // namespace
}  // namespace kavelo::viewer
