// Reads from several threads at once give what serial reads give: the
// archive files have no shared position, and the hidden-palette candidates
// are built once for all.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "animation.h"
#include "catalogue.h"
#include "picture_fields.h"
#include "picture_reader.h"
#include "sample_game.h"
#include "test_support.h"

namespace kavelo {
namespace {

constexpr int kThreads = 4;

// What one read gave: the bytes and palette, or the failure's text.
struct Result {
    PictureInfo info{};
    std::vector<std::uint8_t> pixels;
    Palette palette;
    std::vector<std::size_t> runs;  // animations: pixel bytes per run
    std::string error;

    bool operator==(const Result& other) const {
        return std::memcmp(&info, &other.info, sizeof info) == 0 && pixels == other.pixels &&
               palette == other.palette && runs == other.runs && error == other.error;
    }
};

class ConcurrentReads : public ::testing::Test {
protected:
    void SetUp() override {
        demo::SampleOptions options;
        options.scale = 2;
        demo::WriteSampleGame(game.path(), options);
        folder.Open(game.folder());
    }

    // Runs read(i) for i in [0, count) serially, then on kThreads threads
    // at once, each starting at a different item and going round, and
    // compares every threaded result with the serial one.
    void Compare(std::int32_t count, const std::function<Result(std::int32_t)>& serial,
                 const std::function<Result(std::int32_t)>& threaded, const char* what) {
        std::vector<Result> expected;
        for (std::int32_t i = 0; i < count; ++i) expected.push_back(serial(i));
        std::vector<std::vector<Result>> got(kThreads, std::vector<Result>(static_cast<std::size_t>(count)));
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (std::int32_t k = 0; k < count; ++k) {
                    const std::int32_t i = (k + t * count / kThreads) % count;
                    got[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)] = threaded(i);
                }
            });
        for (auto& thread : threads) thread.join();
        for (int t = 0; t < kThreads; ++t)
            for (std::int32_t i = 0; i < count; ++i)
                ASSERT_TRUE(got[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)] ==
                            expected[static_cast<std::size_t>(i)])
                    << what << " " << i << " on thread " << t;
    }

    test::TempDir game;
    ArchiveTable table;
    GameFolder folder{table};
};

TEST_F(ConcurrentReads, PicturesOfEveryEditionIncludingDamagedOnes) {
    for (const DataSet set : {DataSet::Base, DataSet::Ex, DataSet::V3, DataSet::Puk2}) {
        auto read = [&](std::int32_t number) {
            Result result;
            PictureImage image;
            try {
                ReadPicture(table, set, number, image, true);
            } catch (const std::exception& error) {
                result.error = error.what();
            }
            result.info = image.info;
            result.pixels = std::move(image.pixels);
            result.palette = std::move(image.ownPalette);
            return result;
        };
        // One past the end too: the range text.
        Compare(PictureCount(table, set) + 1, read, read, EditionLabels[static_cast<std::size_t>(set)]);
    }
}

TEST_F(ConcurrentReads, PictureFieldsAndScans) {
    auto fields = [&](std::int32_t number) {
        Result result;
        const PictureFields f = ReadPictureFields(table, DataSet::V3, number, true);
        for (const std::int64_t value : f.values) result.runs.push_back(static_cast<std::size_t>(value));
        result.error = f.error;
        return result;
    };
    Compare(PictureCount(table, DataSet::V3), fields, fields, "fields");

    auto scan = [&](std::int32_t set) {
        Result result;
        ScanPictures(table, static_cast<DataSet>(set), true, [&](const PictureFields& f) {
            result.runs.push_back(static_cast<std::size_t>(f[PictureField::PaletteLength]));
            result.error += f.error;
        });
        return result;
    };
    Compare(kDataSetCount, scan, scan, "scan");
}

// One library shared by every thread, its candidate list not yet built:
// the first lookups race to build it. Serial loads use a library of their
// own.
TEST_F(ConcurrentReads, AnimationsWithHiddenPalettesFromOneLibrary) {
    for (const DataSet set : {DataSet::V3, DataSet::Puk2, DataSet::Base}) {
        AnimationLibrary alone(table);
        AnimationLibrary shared(table);
        const std::int32_t first = RecordBase(set);
        auto load = [&](AnimationLibrary& library, std::int32_t i) {
            Result result;
            LoadedAnimation animation;
            try {
                // Direction 6 is mirrored in V3 and Puk2; action 20 is in no record.
                library.LoadAnimation(set, first + i / 2, i % 4 == 3 ? 6 : 0, i % 4 == 1 ? 20 : 1, animation);
                for (const AnimationRun& run : animation.runs) {
                    result.runs.push_back(run.image.pixels.size());
                    result.pixels.insert(result.pixels.end(), run.image.pixels.begin(), run.image.pixels.end());
                }
                result.palette = animation.palette;
            } catch (const std::exception& error) {
                result.error = error.what();
            }
            return result;
        };
        Compare(2 * AnimationCount(table, set) + 2, [&](std::int32_t i) { return load(alone, i); },
                [&](std::int32_t i) { return load(shared, i); }, EditionLabels[static_cast<std::size_t>(set)]);
        EXPECT_EQ(shared.candidates().size(), alone.candidates().size());
    }
}

}  // namespace
}  // namespace kavelo
