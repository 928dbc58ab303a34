/*
 * Writes the demo game to temporary folders and checks it as a whole: two runs must give identical
 * files, and the readers must accept what was written. The reading test opens the game into one
 * ArchiveTable, then walks the pictures and animations of each data set through it. Counters kept
 * across the sets show that the special kinds of record really occurred.
 */
#include <gtest/gtest.h>

#include "animation.h"
#include "archive_error.h"
#include "catalogue.h"
#include "palette_files.h"
#include "picture_reader.h"
#include "sample_game.h"
#include "test_support.h"

namespace kavelo {
namespace {

// Paths are kept relative to the root, so copies in two folders can compare equal.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> AllFiles(const std::filesystem::path& root) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files.emplace_back(entry.path().lexically_relative(root).string(), test::ReadBytes(entry.path()));
    // Directory iteration has no set order, so the list is sorted before it is compared.
    std::sort(files.begin(), files.end());
    return files;
}

TEST(SampleGameTest, SameBytesOnEveryRun) {
    test::TempDir dir;
    demo::WriteSampleGame(dir.path() / "a", {2});
    demo::WriteSampleGame(dir.path() / "b", {2});
    const auto a = AllFiles(dir.path() / "a");
    // Without the count, two empty folders would compare equal and pass.
    ASSERT_EQ(a.size(), 19u) << "sixteen archives and three palettes";
    EXPECT_TRUE(a == AllFiles(dir.path() / "b"));
}

// Everything the sample offers reads through the readers; only the records
// damaged on purpose fail, each with its text.
TEST(SampleGameTest, EveryPictureAndAnimationReads) {
    test::TempDir dir;
    demo::WriteSampleGame(dir.path(), {2});
    // The folder, the library and the reading functions share this table, so it is declared first
    // and outlives the objects built on it.
    ArchiveTable table;
    GameFolder game(table);
    game.Open(NormaliseFolder(dir.path().string()));
    Palette global;
    EXPECT_EQ(ListPalettes(game, global), demo::kSamplePaletteNames);
    EXPECT_TRUE(game.hints().lines().empty());

    AnimationLibrary library(table);
    int ownPalettes = 0, hiddenPalettes = 0, mirrored = 0;
    for (int d = 0; d < kDataSetCount; ++d) {
        const auto set = static_cast<DataSet>(d);
        // A multiset keeps repeats, so a second record failing with the same text would be
        // noticed.
        std::multiset<std::string> failures;
        PictureImage image;
        for (std::int32_t n = 0; n < PictureCount(table, set); ++n) {
            try {
                ReadPicture(table, set, n, image, true);
                if (!image.ownPalette.empty()) ++ownPalettes;
            } catch (const ArchiveError& error) {
                failures.insert(error.what());
            }
        }
        // The record with an invalid command fails; the one whose data lies
        // past the end of the file reads as zeros, an empty picture.
        EXPECT_EQ(failures, (std::multiset<std::string>{"解码错误:偏移[4]"})) << "edition " << d;

        ASSERT_GT(AnimationCount(table, set), 0);
        for (std::int32_t p = 0; p < AnimationCount(table, set); ++p) {
            // Positions count from 0, while a set's record numbers start at its RecordBase.
            const std::int32_t record = p + RecordBase(set);
            const SequenceScan scan = library.ScanSequences(set, record);
            EXPECT_EQ(scan.highestDirection, 7);
            const HeldAnimationInfo held{set, record, scan.info};
            for (std::int32_t direction = 0; direction <= scan.highestDirection; ++direction) {
                for (std::int32_t action : {0, 1, 5}) {
                    LoadedAnimation animation;
                    ASSERT_NO_THROW(library.LoadAnimation(set, record, direction, action, animation, &held))
                        << d << "/" << record << "/" << direction << "/" << action;
                    // Equal neighbouring frames share a run, so the strict bound demands at least
                    // one repeat: frames 7, 7, 9, 7 give three runs for four frames.
                    EXPECT_LT(animation.runs.size(), static_cast<std::size_t>(animation.sequence.frameCount));
                    if (!animation.palette.empty()) ++hiddenPalettes;
                    if (animation.sequence.flags & kMirroredFlag) ++mirrored;
                }
            }
        }
    }
    // A sample without such records would pass the loops above, so their presence is checked here.
    EXPECT_GT(ownPalettes, 0);
    EXPECT_GT(hiddenPalettes, 0);
    EXPECT_GT(mirrored, 0);
}

}  // namespace
}  // namespace kavelo
