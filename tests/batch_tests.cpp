/*
 * Tests of exporting pictures and animations in batches, run against small archives that each test
 * builds itself. An Installation writes index and data files to a temporary folder, opens them
 * into an ArchiveTable and offers a second folder for output; the archives must be saved before an
 * AnimationLibrary or an export uses the table. ExportPictures or ExportAnimations then writes
 * files, which independent readers decode and the tests compare with the Source pictures held in
 * memory. Pixels are top row first in Source, GIF and PNG but bottom row first in archive records
 * and BMP, so test::TopRowFirst flips them, in either direction. Smaller tests cover file names,
 * run delays, stop messages and canvas limits without any archive.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "animation.h"
#include "animation_writer.h"
#include "batch.h"
#include "export_error.h"
#include "export_readers.h"
#include "png_readers.h"
#include "file_names.h"
#include "item_export.h"
#include "picture_writer.h"
#include "test_support.h"

namespace kavelo {
namespace {

using test::Bytes;

// A name is folder, prefix, one digit for the data set, then the number: six digits for a picture;
// three for an animation, followed by direction and a two-digit action. KV1007305 thus reads as 1,
// 007, 3, 05, and a run adds three digits more. The prefix follows the folder directly, so the
// folder must bring its own trailing slash.
TEST(ExportNamesTest, FieldsFollowEachOtherWithoutSeparator) {
    struct Case {
        std::string actual;
        std::string expected;
    };
    // Run names are built on the finished animation name, so this one string serves as an expected
    // value and as the input of two later cases.
    const std::string animation = AnimationBaseName("D:/out/", "KV", DataSet::Ex, 7, 3, 5);
    const std::vector<Case> cases = {
        {PictureBaseName("D:/out/", "KV", DataSet::Base, 12), "D:/out/KV0000012"},
        {PictureBaseName("", "KV", DataSet::Puk2, 1234567), "KV31234567"},
        {animation, "D:/out/KV1007305"},
        {RunBaseName(animation, 0), "D:/out/KV1007305000"},
        {RunBaseName(animation, 1), "D:/out/KV1007305001"},
        // Zero-padded widths are minimums.
        {AnimationBaseName("D:/out/", "KV", DataSet::Base, 2375, 0, 12), "D:/out/KV02375012"},
        {AnimationBaseName("", "x", DataSet::V3, 5, 10, 123), "x200510123"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

// Only the repeat count is set; the image stays at its defaults, since the delay arithmetic under
// test depends on the sequence and the repeats alone.
AnimationRun RunOf(std::uint16_t repeat) {
    AnimationRun run;
    run.repeat = repeat;
    return run;
}

// The delay of a run is the cycle divided by the frame count, times the repeat, divided by ten,
// with truncation at each division. For 400 over 4 frames q is 100, so a run of two frames gets
// 100 × 2 / 10 = 20. Dividing in another order would change results: 1000 over 3 with repeat 2
// gives 66 here, whereas multiplying first would still give 66 but a cycle of 7 over 8 with repeat
// 8 would no longer give 0.
TEST(RunDelaysTest, CycleDividedAmongFramesThenByTen) {
    struct Case {
        std::int32_t cycle;
        std::int32_t frameCount;
        std::vector<std::uint16_t> repeats;
        std::vector<std::uint16_t> expected;
    };
    // The results are 16 bits wide, and larger or negative values keep their low 16 bits: 100000 ×
    // 7 / 10 is 70000, stored as 4464, and -33 becomes 65503. The last expected value is computed
    // in unsigned arithmetic because signed overflow would be undefined in the test itself.
    const std::vector<Case> cases = {
        {400, 4, {2, 1, 1}, {20, 10, 10}},
        {1000, 8, {2}, {25}},
        {1000, 3, {1, 2}, {33, 66}},     // q = 333 truncated first
        {-1000, 3, {1}, {65536 - 33}},   // toward zero, then the low 16 bits
        {7, 8, {8}, {0}},                // q = 0
        {100000, 1, {7}, {70000 - 65536}},
        // 65535 × 2 000 000 overflows 32 bits; the product wraps as the
        // 32-bit arithmetic does.
        {2000000, 1, {65535}, {static_cast<std::uint16_t>(static_cast<std::int32_t>(65535u * 2000000u) / 10)}},
    };
    for (const auto& c : cases) {
        std::vector<AnimationRun> runs;
        for (auto r : c.repeats) runs.push_back(RunOf(r));
        // The result has to be tested before it is dereferenced, because it is empty when no delay
        // can be computed; the ASSERT ends the test instead of reading an empty value.
        const auto delays = RunDelays(AnimationSequence{3, 5, c.cycle, c.frameCount, 0}, runs);
        ASSERT_TRUE(delays) << c.cycle << "/" << c.frameCount;
        EXPECT_EQ(*delays, c.expected) << c.cycle << "/" << c.frameCount;
    }
    // A frame count of zero would divide by zero, and a negative one has no meaning as a divisor,
    // so both give an empty result rather than delays.
    EXPECT_FALSE(RunDelays(AnimationSequence{3, 5, 400, 0, 0}, {RunOf(1)}));
    EXPECT_FALSE(RunDelays(AnimationSequence{3, 5, 400, -2, 0}, {RunOf(1)}));
}

// A picture as the archives hold it: its record fields and its pixels top
// row first, as one draws them.
struct Source {
    std::int32_t width;
    std::int32_t height;
    std::int32_t offsetX;
    std::int32_t offsetY;
    // One palette index per pixel, width × height of them; the helpers index by those two fields
    // without checking the size.
    std::vector<std::uint8_t> topFirst;
    // Zero means the picture carries no palette and is expected in the global one; any other value
    // is the number of three-byte colours stored with it.
    std::size_t ownColours = 0;
};

// The seed is the picture's number, so each picture gets different colours and a palette taken
// from the wrong picture shows up as a mismatch. Values wrap at 256: for seed 4 the bytes start
// 124, 141, 158. SavePictures stores these bytes, and OwnPalette rebuilds the same colours for the
// expectation, so both must be given the same seed.
std::vector<std::uint8_t> OwnPaletteBytes(std::size_t colours, int seed) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < 3 * colours; ++i) bytes.push_back(static_cast<std::uint8_t>(seed * 31 + i * 17));
    return bytes;
}

// The raw bytes pass through PaletteFromBytes, so the expectation follows that function's channel
// order instead of repeating it here.
Palette OwnPalette(std::size_t colours, int seed) {
    Palette palette;
    const auto bytes = OwnPaletteBytes(colours, seed);
    PaletteFromBytes(bytes.data(), bytes.size(), palette);
    return palette;
}

// The first component equals the index, which makes all 256 entries distinct, so a shifted or
// shortened table cannot compare equal. The third wraps: entry 100 has 300 - 256 = 44. Being full,
// this palette needs no padding and can be compared directly with a colour table read back from a
// file.
Palette GlobalPalette() {
    Palette palette(256);
    for (std::size_t i = 0; i < 256; ++i)
        palette[i] = PaletteEntry(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                  static_cast<std::uint8_t>(i * 3));
    return palette;
}

// An installation of one edition's archives, opened into a table, and a
// separate output folder.
class Installation {
public:
    // The table needs its slots before entry() is used, so they are set up on construction, ahead
    // of any Save call.
    Installation() { table.Reset(16); }

    // Writes the pictures; picture k gets physical number k.
    void SavePictures(DataSet set, const std::vector<Source>& pictures, const std::set<int>& damaged = {}) {
        demo::PictureArchiveWriter writer;
        // Pictures are added in the order of the vector, because the position k is what batches
        // and animation sequences later use as the picture's number, and it also seeds the
        // picture's own palette.
        for (std::size_t k = 0; k < pictures.size(); ++k) {
            const Source& s = pictures[k];
            const PictureInfo info = demo::MakeInfo(static_cast<std::int32_t>(k), s.width, s.height, s.offsetX, s.offsetY);
            // The index entry of a damaged picture stays ordinary and only its data record is
            // replaced by a stream that fails to decode. The picture therefore counts towards the
            // data set's size, and the error appears when the batch reaches it.
            if (damaged.contains(static_cast<int>(k))) {
                writer.Add(info, demo::MakeRecordFromStream(1, Bytes({0x03, 0x10, 0x11, 0x12, 0x35, 0x00})));
            } else {
                // The records hold the bottom row first, so the rows are flipped before storing;
                // without this every comparison with topFirst after an export would be upside
                // down.
                const auto stored = test::TopRowFirst(s.topFirst, s.width, s.height);
                writer.Add(info, s.ownColours > 0
                                     ? demo::MakePictureRecord(2, stored, OwnPaletteBytes(s.ownColours, static_cast<int>(k)))
                                     : demo::MakePictureRecord(0, stored));
            }
        }
        // The writer must save before the entries are opened. The names are the same for every
        // data set, so a second call on one Installation would overwrite the archives of the
        // first.
        writer.Save(archives.path() / "pi.bin", archives.path() / "pd.bin");
        // A failed ASSERT in a helper leaves only the helper: the calling test is marked as failed
        // but carries on. It also requires the helper to return void.
        ASSERT_TRUE(table.entry(set, ArchiveKind::PictureIndex).Open(archives.path() / "pi.bin"));
        ASSERT_TRUE(table.entry(set, ArchiveKind::PictureData).Open(archives.path() / "pd.bin"));
    }

    void SaveAnimations(DataSet set, const demo::AnimationArchiveWriter& writer) {
        writer.Save(archives.path() / "ai.bin", archives.path() / "ad.bin");
        ASSERT_TRUE(table.entry(set, ArchiveKind::AnimationIndex).Open(archives.path() / "ai.bin"));
        ASSERT_TRUE(table.entry(set, ArchiveKind::AnimationData).Open(archives.path() / "ad.bin"));
    }

    std::string folder() const { return output.folder(); }
    std::vector<std::uint8_t> Read(const std::string& name) const { return test::ReadBytes(output.path() / name); }
    // A set puts the names in sorted order, so comparisons don't depend on the order in which the
    // system lists the folder. Archives live in a folder of their own and never appear here.
    std::set<std::string> Written() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(output.path()))
            names.insert(entry.path().filename().string());
        return names;
    }

    test::TempDir archives;
    test::TempDir output;
    // Declared after the folders and therefore destroyed before them, so the opened archives are
    // given up before their directories are removed.
    ArchiveTable table;
};

// Neighbouring pixels differ by 3, so a swapped row or column changes the result, and the seed
// sets pictures apart. Values wrap at 256. Many lie beyond a picture's own palette, such as 81 for
// the first pixel of picture 2 with its seven colours, which shows that indices are exported
// unchanged and not clamped.
std::vector<std::uint8_t> Pattern(int width, int height, int seed) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(seed * 40 + i * 3 + 1);
    return pixels;
}

// Twelve pictures of various sizes; even numbers carry an own palette.
std::vector<Source> TwelvePictures() {
    std::vector<Source> pictures;
    for (int k = 0; k < 12; ++k) {
        // Widths cycle through 3 to 6 and heights through 2 to 4, and since 4 and 3 share no
        // factor the twelve pictures have twelve different sizes. Own palettes grow from 5 colours
        // at picture 0 to 15 at picture 10; the offsets (-k, k) should leave no trace in a single
        // exported picture.
        const int w = 3 + k % 4, h = 2 + k % 3;
        pictures.push_back({w, h, -k, k, Pattern(w, h, k), k % 2 == 0 ? static_cast<std::size_t>(5 + k) : 0});
    }
    return pictures;
}

// Exported files are expected to hold a full table of 256 colours, so a shorter palette is padded
// with zero entries and one longer than 256 is cut.
Palette ExpectedTable(const Palette& palette) {
    Palette table(256, 0);
    for (std::size_t i = 0; i < std::min<std::size_t>(256, palette.size()); ++i) table[i] = palette[i];
    return table;
}

// Notes each report and asks for cancellation once a given number of reports has come in. A limit
// above the number of items, such as 1000, only records.
class RecordingProgress : public BatchProgress {
public:
    explicit RecordingProgress(int cancelAfter) : cancelAfter_(cancelAfter) {}
    void progress(std::int32_t done, std::int32_t total) override { calls.emplace_back(done, total); }
    // The answer depends on the reports received, so it turns true only after the call to progress
    // for the item that reaches the limit, and it stays true from then on.
    bool cancelled() override { return static_cast<int>(calls.size()) >= cancelAfter_; }
    std::vector<std::pair<int, int>> calls;

private:
    int cancelAfter_;
};

TEST(PictureBatchTest, StopsQuietlyAtTheEndOfTheDataSet) {
    Installation game;
    const auto pictures = TwelvePictures();
    game.SavePictures(DataSet::Ex, pictures);
    const Palette global = GlobalPalette();

    // Three pictures are asked for from number 10, but the last one is 11. Running past the end is
    // no failure: the two that exist are written and the result carries no message.
    const BatchResult result =
        ExportPictures({{game.folder(), "KV", ExportFormat::Bmp}, DataSet::Ex, 10, 3}, nullptr, game.table, global);
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(result.itemsWritten, 2);
    EXPECT_EQ(result.filesWritten, 2);
    EXPECT_EQ(game.Written(), (std::set<std::string>{"KV1000010.bmp", "KV1000011.bmp"}));
    // Picture 10 has its own 15 colours and picture 11 has none, so the pair covers both the
    // padded own palette and the global one.
    for (int k : {10, 11}) {
        SCOPED_TRACE(k);
        const Source& s = pictures[static_cast<std::size_t>(k)];
        const test::BmpRead bmp = test::ReadBmp(game.Read("KV10000" + std::to_string(k) + ".bmp"));
        ASSERT_TRUE(bmp.ok) << bmp.problem;
        EXPECT_EQ(bmp.width, s.width);
        EXPECT_EQ(bmp.pixels, test::TopRowFirst(s.topFirst, s.width, s.height));
        EXPECT_EQ(bmp.colours, ExpectedTable(s.ownColours > 0 ? OwnPalette(s.ownColours, k) : global));
    }
}

TEST(PictureBatchTest, GifFilesTakeEachPicturesOwnPaletteOrTheGlobalOne) {
    Installation game;
    const auto pictures = TwelvePictures();
    game.SavePictures(DataSet::Ex, pictures);
    const Palette global = GlobalPalette();

    // No picture is on display, so all four come from the archive: 0 and 2 with their own
    // palettes, 1 and 3 with the global one.
    const BatchResult result =
        ExportPictures({{game.folder(), "p", ExportFormat::Gif}, DataSet::Ex, 0, 4}, nullptr, game.table, global);
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(result.itemsWritten, 4);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const Source& s = pictures[static_cast<std::size_t>(k)];
        const test::GifRead gif = test::ReadGifWithGiflib(game.Read("p100000" + std::to_string(k) + ".gif"));
        ASSERT_TRUE(gif.ok);
        EXPECT_EQ(gif.colours, ExpectedTable(s.ownColours > 0 ? OwnPalette(s.ownColours, k) : global));
        EXPECT_EQ(gif.screenWidth, s.width);
        EXPECT_EQ(gif.screenHeight, s.height);
        // In a GIF a loop count of 0 means repeating without end; the single picture goes out as
        // an animation of one frame.
        EXPECT_EQ(gif.loopCount, 0);
        ASSERT_EQ(gif.frames.size(), 1u);
        const auto& frame = gif.frames[0];
        // Placed at the origin whatever the picture's offsets.
        EXPECT_EQ(frame.left, 0);
        EXPECT_EQ(frame.top, 0);
        EXPECT_EQ(frame.delay, 0);
        EXPECT_EQ(frame.transparent, 0);
        // Disposal 2 clears the frame's area before the next one is drawn, and index 0 is the
        // transparent one; the frames of animations are checked for the same two values.
        EXPECT_EQ(frame.disposal, 2);
        EXPECT_EQ(frame.pixels, s.topFirst);
    }
}

TEST(PictureBatchTest, ItemZeroIsThePictureOnDisplay) {
    Installation game;
    const auto pictures = TwelvePictures();
    game.SavePictures(DataSet::Ex, pictures);

    PictureImage current;
    ReadPicture(game.table, DataSet::Ex, 4, current, true);
    // The picture in memory is made to differ from its record in pixels and palette, so the file
    // reveals which of the two was exported. Only the first item may come from memory: picture 5
    // must still match the archive.
    std::fill(current.pixels.begin(), current.pixels.end(), 99);
    current.ownPalette = {PaletteEntry(1, 2, 3)};
    const BatchResult result =
        ExportPictures({{game.folder(), "KV", ExportFormat::Bmp}, DataSet::Ex, 4, 2}, &current, game.table, GlobalPalette());
    EXPECT_EQ(result.itemsWritten, 2);
    const test::BmpRead shown = test::ReadBmp(game.Read("KV1000004.bmp"));
    EXPECT_EQ(shown.pixels, std::vector<std::uint8_t>(shown.pixels.size(), 99));
    EXPECT_EQ(shown.colours[0], PaletteEntry(1, 2, 3));
    // The palette on display has one colour, so the second table entry is padding.
    EXPECT_EQ(shown.colours[1], 0u);
    const test::BmpRead next = test::ReadBmp(game.Read("KV1000005.bmp"));
    EXPECT_EQ(next.pixels, test::TopRowFirst(pictures[5].topFirst, pictures[5].width, pictures[5].height));

    // A page with nothing on display has no number: nothing is written.
    const BatchResult none =
        ExportPictures({{game.folder(), "none", ExportFormat::Bmp}, DataSet::Ex, -1, 2}, &current, game.table, GlobalPalette());
    // The message says that the number is out of the range 0 to 11. A picture on display is passed
    // here too, yet the start number of -1 is refused before it is used.
    EXPECT_EQ(none.failure, "编号超出范围[0 - 11]");
    EXPECT_EQ(none.itemsWritten, 0);
}

TEST(PictureBatchTest, AReadFailureEndsTheBatchAndKeepsEarlierFiles) {
    Installation game;
    game.SavePictures(DataSet::Ex, TwelvePictures(), {7});
    std::string readError;
    // The damaged picture is first read directly to obtain the reader's own message, which the
    // batch must pass on unchanged. The ASSERT after it makes sure that an error was thrown at all
    // and that it is a decoding error.
    try {
        PictureImage image;
        ReadPicture(game.table, DataSet::Ex, 7, image, true);
    } catch (const std::exception& error) {
        readError = error.what();
    }
    ASSERT_EQ(readError.rfind("解码错误:偏移[", 0), 0u) << readError;

    // Pictures 5 to 9 are requested: 5 and 6 are written, 7 fails, and 8 and 9 are not attempted
    // although they are intact.
    const PictureBatch batch{{game.folder(), "KV", ExportFormat::Gif}, DataSet::Ex, 5, 5};
    const BatchResult result = ExportPictures(batch, nullptr, game.table, GlobalPalette());
    EXPECT_EQ(result.failure, readError);
    EXPECT_EQ(result.failedItem, 7);
    EXPECT_EQ(result.itemsWritten, 2);
    EXPECT_EQ(result.filesWritten, 2);
    EXPECT_EQ(game.Written(), (std::set<std::string>{"KV1000005.gif", "KV1000006.gif"}));
    // The user hears which picture, the reader's own text, and how many
    // files went where before it.
    EXPECT_EQ(StopText(batch, result), "保存图片[7]时出错: " + readError + "。此前已向" + game.folder() + "写入2个文件。");
}

TEST(BatchStopTextTest, NamesTheItemInEachLanguage) {
    // Three files are reported as written and item 9 as failed. Both batches start elsewhere, at 7
    // and 105000, so the expected texts show that the item named comes from the result and not
    // from the batch's start.
    const BatchResult failed{2, 0, 0, 3, false, "X", 9};
    const PictureBatch pictures{{"out/", "KV", ExportFormat::Bmp}, DataSet::Ex, 7, 5};
    const AnimationBatch animations{{"out/", "KV", ExportFormat::Gif}, DataSet::Ex, 105000, 3, 5, 5};
    SetLanguage(Language::English);
    EXPECT_EQ(StopText(pictures, failed), "Error saving picture [9]: X. Files written to out/ before it: 3.");
    EXPECT_EQ(StopText(animations, failed),
              "Error saving animation [ID=9, direction=3, action=5]: X. Files written to out/ before it: 3.");
    // The language is a setting that outlasts the call, so the test ends in Chinese, the language
    // of the messages other tests compare with.
    SetLanguage(Language::SimplifiedChinese);
    EXPECT_EQ(StopText(animations, failed), "保存动画[ID=9, 方向=3, 动作=5]时出错: X。此前已向out/写入3个文件。");
    // A batch that ran to its end has nothing to tell here; one refused
    // before any item tells the refusal alone.
    EXPECT_EQ(StopText(pictures, BatchResult{}), "");
    BatchResult refused;
    refused.failure = "Y";
    EXPECT_EQ(StopText(pictures, refused), "Y");
}

TEST(PictureBatchTest, UnwritableFolderEndsTheBatchInEveryFormat) {
    Installation game;
    game.SavePictures(DataSet::Ex, TwelvePictures());
    // An ordinary file stands where the folder should be, so opening anything beneath it fails
    // with "Not a directory" whatever rights the user running the tests has.
    test::WriteText(game.output.path() / "file", "not a folder");
    const std::string folder = (game.output.path() / "file").string() + "/";
    const std::pair<ExportFormat, const char*> cases[] = {
        {ExportFormat::Bmp, "KV1000003.bmp"}, {ExportFormat::Gif, "KV1000003.gif"}, {ExportFormat::Png, "KV1000003.png"}};
    for (const auto& [format, name] : cases) {
        SCOPED_TRACE(FormatName(format));
        const BatchResult result =
            ExportPictures({{folder, "KV", format}, DataSet::Ex, 3, 4}, nullptr, game.table, GlobalPalette());
        EXPECT_EQ(result.failure, "打开文件[" + folder + name + "]失败: Not a directory");
        EXPECT_EQ(result.failedItem, 3);
        EXPECT_EQ(result.itemsWritten, 0);
    }
}

TEST(PictureBatchTest, ReportsProgressAndStopsWhenCancelled) {
    Installation game;
    game.SavePictures(DataSet::Ex, TwelvePictures());
    RecordingProgress progress(2);
    // A hundred pictures are requested from number 6, but only 6 to 11 exist, so the total
    // reported is 6 and not 100. Each report follows a finished item, and the cancellation after
    // the second leaves two pictures written and no failure message.
    const BatchResult result = ExportPictures({{game.folder(), "KV", ExportFormat::Bmp}, DataSet::Ex, 6, 100}, nullptr, game.table,
                                              GlobalPalette(), &progress);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(result.itemsWritten, 2);
    EXPECT_EQ(progress.calls, (std::vector<std::pair<int, int>>{{1, 6}, {2, 6}}));
}

// Pictures of the animation tests: A at (-5, 3), B at (2, -1), C at (0, 0).
std::vector<Source> AnimationPictures() {
    return {{3, 2, -5, 3, Bytes({1, 2, 3, 4, 5, 6})},
            {2, 4, 2, -1, Bytes({7, 8, 9, 10, 11, 12, 13, 14})},
            {1, 1, 0, 0, Bytes({15})}};
}
// These numbers serve both as the physical picture numbers stored in the archive and as indices
// into the vector from AnimationPictures, so they must follow its order.
constexpr std::int32_t kA = 0, kB = 1, kC = 2;

demo::SequenceSpec Sequence(std::int16_t direction, std::int16_t action, std::int32_t cycle,
                            std::vector<std::int32_t> pictures) {
    demo::SequenceSpec spec;
    spec.direction = direction;
    spec.action = action;
    spec.cycle = cycle;
    spec.pictures = std::move(pictures);
    return spec;
}

// Records of Ex in direction 3, action 5: 0 shows A, A, B, A; 1 lacks the
// direction and action; 2 shows B, C; 3 has no frames; 4 names a picture
// that does not exist; 5 shows C.
void SaveAnimationRecords(Installation& game) {
    game.SavePictures(DataSet::Ex, AnimationPictures());
    // The sequence header size depends on the data set, so it has to be that of the set the
    // archive is opened as.
    demo::AnimationArchiveWriter writer(SequenceHeaderSize(DataSet::Ex));
    // The numbers 100 to 105 don't appear in file names: batches and names count records by
    // position from 0. The first sequence here is a decoy that must be passed over to reach
    // direction 3, action 5.
    writer.Add(100, {Sequence(0, 0, 100, {kC}), Sequence(3, 5, 400, {kA, kA, kB, kA})});
    // One sequence matches the direction alone and the other the action alone, so a lookup that
    // compared just one of them would wrongly find something.
    writer.Add(101, {Sequence(3, 4, 100, {kC}), Sequence(2, 5, 100, {kC})});
    writer.Add(102, {Sequence(3, 5, 1000, {kB, kC})});
    writer.Add(103, {Sequence(3, 5, 1000, {})});
    // The first picture exists and the second does not. The record as a whole must be skipped,
    // with no file for the part that could be read.
    writer.Add(104, {Sequence(3, 5, 1000, {kC, 99})});
    writer.Add(105, {Sequence(3, 5, 30, {kC})});
    game.SaveAnimations(DataSet::Ex, writer);
}

TEST(AnimationBatchTest, GifHasOneFramePerRunAtItsNormalisedPlace) {
    Installation game;
    SaveAnimationRecords(game);
    AnimationLibrary library(game.table);
    const Palette global = GlobalPalette();
    // After the data set come the first record, direction, action and number of records: here
    // record 0 alone.
    const BatchResult result = ExportAnimations({{game.folder(), "KV", ExportFormat::Gif}, DataSet::Ex, 0, 3, 5, 1}, nullptr,
                                                library, game.table, global);
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(result.itemsWritten, 1);

    const test::GifRead gif = test::ReadGifWithGiflib(game.Read("KV1000305.gif"));
    ASSERT_TRUE(gif.ok);
    EXPECT_EQ(gif.colours, global);
    EXPECT_EQ(gif.loopCount, 0);
    // A moves from (-5, 3) to (0, 4) and B from (2, -1) to (7, 0).
    EXPECT_EQ(gif.screenWidth, 9);
    EXPECT_EQ(gif.screenHeight, 6);
    const auto pictures = AnimationPictures();
    struct Expected {
        int left, top, delay;
        const Source& picture;
    };
    // The sequence A, A, B, A collapses into three runs, and A is written again when it returns.
    // With 400 / 4 = 100 per frame, the delays in hundredths of a second are 20, 10 and 10.
    const std::vector<Expected> expected = {{0, 4, 20, pictures[kA]}, {7, 0, 10, pictures[kB]}, {0, 4, 10, pictures[kA]}};
    ASSERT_EQ(gif.frames.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(k);
        const auto& frame = gif.frames[k];
        EXPECT_EQ(frame.left, expected[k].left);
        EXPECT_EQ(frame.top, expected[k].top);
        EXPECT_EQ(frame.width, expected[k].picture.width);
        EXPECT_EQ(frame.height, expected[k].picture.height);
        EXPECT_EQ(frame.delay, expected[k].delay);
        EXPECT_EQ(frame.transparent, 0);
        EXPECT_EQ(frame.disposal, 2);
        EXPECT_EQ(frame.pixels, expected[k].picture.topFirst);
    }
}

// The canvas as one draws it: W × H, top row first, the picture's top-left
// pixel at (x, y); turned bottom row first as the BMP stores it.
std::vector<std::uint8_t> Canvas(int width, int height, const Source& picture, int x, int y) {
    // Uncovered pixels are index 0, the transparent one. The picture must lie wholly inside the
    // canvas, as positions aren't checked: A at (0, 4) on the 9 × 6 canvas starts at element 4 × 9
    // + 0 = 36.
    std::vector<std::uint8_t> topFirst(static_cast<std::size_t>(width * height), 0);
    for (int r = 0; r < picture.height; ++r)
        for (int c = 0; c < picture.width; ++c)
            topFirst[static_cast<std::size_t>((y + r) * width + x + c)] =
                picture.topFirst[static_cast<std::size_t>(r * picture.width + c)];
    return test::TopRowFirst(topFirst, width, height);
}

TEST(AnimationBatchTest, BmpsHaveOneCanvasPerRun) {
    Installation game;
    SaveAnimationRecords(game);
    AnimationLibrary library(game.table);
    const Palette global = GlobalPalette();
    const BatchResult result = ExportAnimations({{game.folder(), "KV", ExportFormat::Bmp}, DataSet::Ex, 0, 3, 5, 1}, nullptr,
                                                library, game.table, global);
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(result.itemsWritten, 1);
    // Items count animations and files count what lands in the folder, so one animation of three
    // runs gives 1 and 3.
    EXPECT_EQ(result.filesWritten, 3);
    const auto pictures = AnimationPictures();
    // Unlike the GIF frames, which keep their own size and a position, each BMP is as large as the
    // whole canvas, so the images line up without any further data.
    const std::vector<std::vector<std::uint8_t>> expected = {
        Canvas(9, 6, pictures[kA], 0, 4), Canvas(9, 6, pictures[kB], 7, 0), Canvas(9, 6, pictures[kA], 0, 4)};
    for (std::size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(k);
        const test::BmpRead bmp = test::ReadBmp(game.Read("KV100030500" + std::to_string(k) + ".bmp"));
        ASSERT_TRUE(bmp.ok) << bmp.problem;
        EXPECT_EQ(bmp.width, 9);
        EXPECT_EQ(bmp.height, 6);
        EXPECT_EQ(bmp.pixels, expected[k]);
        EXPECT_EQ(bmp.colours, global);
    }
}

TEST(AnimationBatchTest, RecordsThatCannotBeLoadedLeaveGapsAndTheBatchStopsAtTheLastRecord) {
    Installation game;
    SaveAnimationRecords(game);
    AnimationLibrary library(game.table);
    // Both formats go to the same folder and are told apart by prefix, and the second batch reuses
    // the library that the first has already loaded from. Records 0, 2 and 5 are written and 1, 3
    // and 4 skipped each time.
    for (const bool gif : {true, false}) {
        SCOPED_TRACE(gif);
        RecordingProgress progress(1000);
        const BatchResult result = ExportAnimations({{game.folder(), gif ? "G" : "B", gif ? ExportFormat::Gif : ExportFormat::Bmp}, DataSet::Ex, 0, 3, 5, 4000},
                                                    nullptr, library, game.table, GlobalPalette(), &progress);
        EXPECT_EQ(result.failure, "");
        EXPECT_FALSE(result.cancelled);
        EXPECT_EQ(result.itemsWritten, 3);
        EXPECT_EQ(result.itemsSkipped, 3);
        EXPECT_EQ(result.filesWritten, gif ? 3 : 3 + 2 + 1);
        // Skipped records are reported as well, so there are six reports for three written items,
        // and the total is the number of existing records rather than the 4000 requested.
        ASSERT_EQ(progress.calls.size(), 6u);
        EXPECT_EQ(progress.calls.back(), std::make_pair(6, 6));
    }
    EXPECT_EQ(game.Written(), (std::set<std::string>{"G1000305.gif", "G1002305.gif", "G1005305.gif", "B1000305000.bmp",
                                                     "B1000305001.bmp", "B1000305002.bmp", "B1002305000.bmp",
                                                     "B1002305001.bmp", "B1005305000.bmp"}));
    // Record 2: B then C, cycle 1000 over 2 frames.
    const test::GifRead gif = test::ReadGifWithGiflib(game.Read("G1002305.gif"));
    ASSERT_EQ(gif.frames.size(), 2u);
    EXPECT_EQ(gif.frames[0].delay, 50);
    EXPECT_EQ(gif.frames[1].delay, 50);
}

TEST(AnimationBatchTest, ItemZeroIsTheAnimationOnDisplayWithItsHiddenPalette) {
    Installation game;
    SaveAnimationRecords(game);
    AnimationLibrary library(game.table);

    // This animation has nothing in common with record 0 of the archive: one 2 × 2 picture held
    // for three frames and a palette of two colours. Whatever the first file contains therefore
    // shows where it came from.
    LoadedAnimation current;
    current.sequence = AnimationSequence{3, 5, 300, 3, 0};
    AnimationRun run;
    run.image.info = demo::MakeInfo(0, 2, 2, 1, 1);
    run.image.pixels = Bytes({4, 3, 2, 1});
    run.repeat = 3;
    current.runs.push_back(run);
    current.frameRuns = {0, 0, 0};
    current.palette = {PaletteEntry(9, 8, 7), PaletteEntry(6, 5, 4)};

    const Palette global = GlobalPalette();
    const BatchResult result = ExportAnimations({{game.folder(), "KV", ExportFormat::Gif}, DataSet::Ex, 0, 3, 5, 3}, &current,
                                                library, game.table, global);
    // Item 0 comes from memory, record 1 is skipped for lack of the sequence, and record 2 is read
    // from the archive.
    EXPECT_EQ(result.itemsWritten, 2);
    const test::GifRead shown = test::ReadGifWithGiflib(game.Read("KV1000305.gif"));
    ASSERT_EQ(shown.frames.size(), 1u);
    EXPECT_EQ(shown.colours, ExpectedTable(current.palette));
    // The cycle of 300 over 3 frames gives 100 each, times the repeat of 3, divided by ten: 30.
    EXPECT_EQ(shown.frames[0].delay, 30);
    EXPECT_EQ(shown.frames[0].left, 1);
    // The pixels in memory are bottom row first, 4 3 below 2 1, and the GIF lists the top row
    // first.
    EXPECT_EQ(shown.frames[0].pixels, Bytes({2, 1, 4, 3}));
    // Record 2 was loaded, without a hidden palette: the global one.
    EXPECT_EQ(test::ReadGifWithGiflib(game.Read("KV1002305.gif")).colours, global);
}

TEST(AnimationBatchTest, UnwritableFolderEndsTheBatchInEveryFormat) {
    Installation game;
    SaveAnimationRecords(game);
    AnimationLibrary library(game.table);
    test::WriteText(game.output.path() / "file", "not a folder");
    const std::string folder = (game.output.path() / "file").string() + "/";
    // The first file each format would write: per run formats name run 0.
    const std::pair<ExportFormat, const char*> cases[] = {{ExportFormat::Gif, "KV1001305.gif"},
                                                          {ExportFormat::Bmp, "KV1001305000.bmp"},
                                                          {ExportFormat::Apng, "KV1001305.png"},
                                                          {ExportFormat::Png, "KV1001305000.png"},
                                                          {ExportFormat::Sheet, "KV1001305.png"}};
    for (const auto& [format, name] : cases) {
        SCOPED_TRACE(FormatName(format));
        const BatchResult result = ExportAnimations({{folder, "KV", format}, DataSet::Ex, 1, 3, 5, 5}, nullptr, library,
                                                    game.table, GlobalPalette());
        // Found before the first record, which would have been skipped.
        EXPECT_EQ(result.failure, "打开文件[" + folder + name + "]失败: Not a directory");
        // The batch starts at record 1, which has no matching sequence. Both counts staying at
        // zero shows that the target is tried before any record is looked at, so a bad folder is
        // reported even when nothing could have been exported.
        EXPECT_EQ(result.itemsWritten, 0);
        EXPECT_EQ(result.itemsSkipped, 0);
    }
}

TEST(AnimationBatchTest, RefusesACanvasBeyondTheLimit) {
    AnimationRun far;
    // The position 1 << 20 is 1048576 in both directions, so a canvas of one byte per pixel would
    // take about a terabyte. The refusal has to come before the pixels are allocated and before a
    // file is created.
    far.image.info = demo::MakeInfo(0, 1, 1, 1 << 20, 1 << 20);
    far.image.pixels = Bytes({1});
    far.repeat = 1;
    test::TempDir dir;
    EXPECT_THROW(SaveAnimationAsBmps((dir.path() / "far").string(), {far}, {}), ExportError);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    // A GIF holds its screen and frame positions in 16 bits: a frame beyond
    // them, or left of the screen, is refused rather than written cut short.
    const auto run = [](std::int32_t x, std::int32_t y) {
        AnimationRun r;
        r.image.info = demo::MakeInfo(0, 1, 1, x, y);
        r.image.pixels = Bytes({1});
        r.repeat = 1;
        return r;
    };
    // A screen side is at most 65535. A one-pixel frame at 65534 ends exactly there, while one at
    // 65535 would need 65536. The writer takes offsets as they stand, so a frame at -1 is refused
    // and not shifted as records in a batch are.
    const struct {
        const char* name;
        AnimationRun second;
        bool written;
    } cases[] = {
        {"on the widest screen", run(65534, 0), true},
        {"on the highest screen", run(0, 65534), true},
        {"one pixel too wide", run(65535, 0), false},
        {"one pixel too high", run(0, 65535), false},
        {"beyond any canvas", far, false},
        {"left of the screen", run(-1, 0), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto base = (dir.path() / c.name).string();
        if (c.written) {
            // The first run sits at the origin, so the second alone decides the screen size. There
            // is one delay for each run.
            EXPECT_NO_THROW(SaveAnimationAsGif(base, {run(0, 0), c.second}, {10, 10}, {}));
        } else {
            EXPECT_THROW(SaveAnimationAsGif(base, {run(0, 0), c.second}, {10, 10}, {}), ExportError);
        }
        // A refusal must leave no file behind, not even an unfinished one.
        EXPECT_EQ(std::filesystem::exists(base + ".gif"), c.written);
    }
}

TEST(PictureBatchTest, PngFilesReadBackThroughLibpngAndQt) {
    Installation game;
    const auto pictures = TwelvePictures();
    // Picture 7 is damaged: the batch ends there, its files before it whole.
    game.SavePictures(DataSet::Ex, pictures, {7});
    const Palette global = GlobalPalette();
    const BatchResult result =
        ExportPictures({{game.folder(), "KV", ExportFormat::Png}, DataSet::Ex, 2, 8}, nullptr, game.table, global);
    EXPECT_NE(result.failure, "");
    // Eight pictures are requested from number 2; those from 2 to 6 are written before the damaged
    // one stops the batch.
    EXPECT_EQ(result.itemsWritten, 5);
    EXPECT_EQ(game.Written(), (std::set<std::string>{"KV1000002.png", "KV1000003.png", "KV1000004.png",
                                                     "KV1000005.png", "KV1000006.png"}));
    for (int k = 2; k < 7; ++k) {
        SCOPED_TRACE(k);
        const Source& s = pictures[static_cast<std::size_t>(k)];
        const auto bytes = game.Read("KV100000" + std::to_string(k) + ".png");
        const test::PngRead png = test::ReadPngWithLibpng(bytes);
        ASSERT_TRUE(png.ok) << png.problem;
        // Own palettes on even numbers, the global one on odd numbers.
        const Palette colours = ExpectedTable(s.ownColours > 0 ? OwnPalette(s.ownColours, k) : global);
        EXPECT_EQ(png.colours, colours);
        // A PNG may list fewer alpha values than colours, and the rest then count as opaque. A
        // single 0 therefore makes index 0 transparent and nothing else.
        EXPECT_EQ(png.alphas, std::vector<std::uint8_t>{0});
        EXPECT_EQ(png.pixels, s.topFirst);
        // The helper answers with a description of the first mismatch, so an empty string means
        // that the second decoder agrees with the indices and colours.
        EXPECT_EQ(test::QtShowsIndices(test::ReadWithQt(bytes), s.width, s.height, s.topFirst, colours), "");
    }
    // An animation format is refused before anything is written.
    EXPECT_EQ(ExportPictures({{game.folder(), "KV", ExportFormat::Sheet}, DataSet::Ex, 0, 1}, nullptr, game.table,
                             global)
                  .failure,
              "图片不能保存为sheet格式");
}

// Frame k of an APNG as a viewer shows it: the canvas cleared to index 0
// (every frame is disposed to transparent), the frame drawn at its place.
std::vector<std::uint8_t> Shown(const test::ApngFrameRead& frame, std::uint32_t width, std::uint32_t height) {
    // Plain copying is enough, because index 0 is both the cleared background and the transparent
    // colour. The frame has to fit inside the given canvas.
    std::vector<std::uint8_t> canvas(static_cast<std::size_t>(width) * height, 0);
    for (std::uint32_t r = 0; r < frame.height; ++r)
        for (std::uint32_t c = 0; c < frame.width; ++c)
            canvas[(frame.y + r) * width + frame.x + c] = frame.image.pixels[r * frame.width + c];
    return canvas;
}

TEST(AnimationBatchTest, ApngHasOneFramePerRunWithItsExactDuration) {
    Installation game;
    SaveAnimationRecords(game);
    AnimationLibrary library(game.table);
    const Palette global = GlobalPalette();
    const BatchResult result = ExportAnimations({{game.folder(), "KV", ExportFormat::Apng}, DataSet::Ex, 0, 3, 5, 6},
                                                nullptr, library, game.table, global);
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(result.itemsWritten, 3);
    EXPECT_EQ(game.Written(), (std::set<std::string>{"KV1000305.png", "KV1002305.png", "KV1005305.png"}));
    const auto pictures = AnimationPictures();
    // Sizes and canvases are those after shifting the offsets, and delays are fractions of a
    // second in lowest terms: 200 ms is 1/5 and 30 ms is 3/100.
    struct Expected {
        const char* file;
        std::uint32_t width, height;
        std::vector<std::vector<std::uint8_t>> canvases;  // bottom row first
        std::vector<FrameDelay> delays;
    };
    const Expected cases[] = {
        // A, A, B, A over 400 ms: 200, 100 and 100 ms.
        {"KV1000305.png", 9, 6,
         {Canvas(9, 6, pictures[kA], 0, 4), Canvas(9, 6, pictures[kB], 7, 0), Canvas(9, 6, pictures[kA], 0, 4)},
         {{1, 5}, {1, 10}, {1, 10}}},
        // B at (2, -1) then C at (0, 0) over 1000 ms: moved down by one.
        {"KV1002305.png", 4, 4, {Canvas(4, 4, pictures[kB], 2, 0), Canvas(4, 4, pictures[kC], 0, 1)}, {{1, 2}, {1, 2}}},
        // A single run of 30 ms.
        {"KV1005305.png", 1, 1, {Canvas(1, 1, pictures[kC], 0, 0)}, {{3, 100}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto bytes = game.Read(c.file);
        const test::ApngRead apng = test::ReadApngFrames(bytes);
        ASSERT_TRUE(apng.ok) << apng.problem;
        // Zero plays means that an APNG repeats without end, as the loop count of 0 does in the
        // GIFs.
        EXPECT_EQ(apng.plays, 0u);
        ASSERT_EQ(apng.frames.size(), c.canvases.size());
        for (std::size_t k = 0; k < c.canvases.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(apng.frames[k].image.colours, global);
            // Frames are compared after being placed on the canvas, so the test doesn't prescribe
            // whether the file stores a cropped frame or the full canvas.
            EXPECT_EQ(Shown(apng.frames[k], c.width, c.height), test::TopRowFirst(c.canvases[k], c.width, c.height));
            EXPECT_EQ(apng.frames[k].delayNumerator, c.delays[k].numerator);
            EXPECT_EQ(apng.frames[k].delayDenominator, c.delays[k].denominator);
        }
        // Without APNG support: frame 0 in place, as Qt shows it.
        const auto first = test::TopRowFirst(c.canvases[0], c.width, c.height);
        EXPECT_EQ(test::QtShowsIndices(test::ReadWithQt(bytes), static_cast<int>(c.width), static_cast<int>(c.height),
                                       first, global),
                  "");
    }
}

TEST(AnimationBatchTest, AlignedPngFramesShareTheCanvasOfTheBmps) {
    Installation game;
    SaveAnimationRecords(game);
    AnimationLibrary library(game.table);
    const Palette global = GlobalPalette();
    // The two formats share a base name and differ in the extension, so both sets fit in one
    // folder and can be compared pair by pair.
    for (const ExportFormat format : {ExportFormat::Png, ExportFormat::Bmp}) {
        const BatchResult result = ExportAnimations({{game.folder(), "KV", format}, DataSet::Ex, 0, 3, 5, 1}, nullptr,
                                                    library, game.table, global);
        EXPECT_EQ(result.failure, "");
        EXPECT_EQ(result.filesWritten, 3);
    }
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const std::string base = "KV100030500" + std::to_string(k);
        const auto bytes = game.Read(base + ".png");
        const test::PngRead png = test::ReadPngWithLibpng(bytes);
        const test::BmpRead bmp = test::ReadBmp(game.Read(base + ".bmp"));
        ASSERT_TRUE(png.ok && bmp.ok) << png.problem << bmp.problem;
        EXPECT_EQ(png.width, 9u);
        EXPECT_EQ(png.height, 6u);
        // The BMP rows are flipped to match the PNG. The two files then have to agree pixel for
        // pixel, which ties the PNG canvas to the BMP one that is checked on its own above.
        EXPECT_EQ(png.pixels, test::TopRowFirst(bmp.pixels, 9, 6));
        EXPECT_EQ(png.colours, bmp.colours);
        EXPECT_EQ(test::QtShowsIndices(test::ReadWithQt(bytes), 9, 6, png.pixels, global), "");
    }
}

TEST(AnimationBatchTest, SheetFramesAndJsonDescribeEveryRun) {
    Installation game;
    SaveAnimationRecords(game);
    AnimationLibrary library(game.table);
    const Palette global = GlobalPalette();
    const BatchResult result = ExportAnimations({{game.folder(), "KV", ExportFormat::Sheet}, DataSet::Ex, 0, 3, 5, 1},
                                                nullptr, library, game.table, global);
    EXPECT_EQ(result.failure, "");
    // One animation gives two files here, the sheet image and the JSON that describes it.
    EXPECT_EQ(result.filesWritten, 2);
    const test::PngRead sheet = test::ReadPngWithLibpng(game.Read("KV1000305.png"));
    ASSERT_TRUE(sheet.ok) << sheet.problem;
    EXPECT_EQ(sheet.colours, global);
    const auto bytes = game.Read("KV1000305.json");
    const auto json = nlohmann::json::parse(std::string(bytes.begin(), bytes.end()));

    const auto pictures = AnimationPictures();
    // A at (-5, 3) and B at (2, -1): the anchor lies at (5, 1) of the 9 × 6 canvas.
    struct Expected {
        std::int32_t picture, x, y, duration;
    };
    const Expected runs[] = {{kA, 0, 4, 200}, {kB, 7, 0, 100}, {kA, 0, 4, 100}};
    ASSERT_EQ(json["frames"].size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // Frames are keyed by the run's number as text, "0" to "2", and not stored as an array.
        const auto& frame = json["frames"][std::to_string(k)];
        const Source& s = pictures[static_cast<std::size_t>(runs[k].picture)];
        const auto& rect = frame["frame"];
        // These sizes must hold before the cut, since the loops run over the picture's size and
        // not over the rectangle's.
        ASSERT_EQ(rect["w"], s.width);
        ASSERT_EQ(rect["h"], s.height);
        std::vector<std::uint8_t> cut;
        // The rectangle is taken from the JSON, so the test leaves the packing free and checks
        // only that the place named holds the right pixels. Using at() turns a rectangle outside
        // the sheet into an exception instead of a stray read.
        for (int r = 0; r < s.height; ++r)
            for (int c = 0; c < s.width; ++c)
                cut.push_back(sheet.pixels.at((rect["y"].get<std::size_t>() + r) * sheet.width + rect["x"].get<std::size_t>() + c));
        EXPECT_EQ(cut, s.topFirst);
        EXPECT_EQ(frame["rotated"], false);
        EXPECT_EQ(frame["trimmed"], true);
        // The place within the canvas is separate from the place in the sheet: this is where a
        // viewer has to put the trimmed picture to rebuild the frame.
        EXPECT_EQ(frame["spriteSourceSize"], (nlohmann::json{{"x", runs[k].x}, {"y", runs[k].y}, {"w", s.width}, {"h", s.height}}));
        EXPECT_EQ(frame["sourceSize"], (nlohmann::json{{"w", 9}, {"h", 6}}));
        EXPECT_EQ(frame["duration"], runs[k].duration);
        // The pivot is the anchor as a fraction of the canvas, 5 / 9 and 1 / 6, and is the same
        // for every frame, while the original offsets are kept beside it.
        EXPECT_DOUBLE_EQ(frame["pivot"]["x"].get<double>(), 5.0 / 9);
        EXPECT_DOUBLE_EQ(frame["pivot"]["y"].get<double>(), 1.0 / 6);
        EXPECT_EQ(frame["kavelo"]["picture"], runs[k].picture);
        EXPECT_EQ(frame["kavelo"]["offsetX"], s.offsetX);
        EXPECT_EQ(frame["kavelo"]["offsetY"], s.offsetY);
    }
    const auto& meta = json["meta"];
    EXPECT_EQ(meta["app"], "Kavelo");
    EXPECT_EQ(meta["image"], "KV1000305.png");
    EXPECT_EQ(meta["size"], (nlohmann::json{{"w", sheet.width}, {"h", sheet.height}}));
    // The tag spans all three runs, so its end is the last index, 2, and not the count. Its name
    // is the word for attack, belonging to action 5.
    EXPECT_EQ(meta["frameTags"],
              (nlohmann::json::array({{{"name", "攻击"}, {"from", 0}, {"to", 2}, {"direction", "forward"}}})));
}

// A cycle that yields no positive time per frame counts as 10 ms for each frame in these two
// formats. RunDelays differs: there a cycle of zero gives 0 and a negative one wraps.
TEST(AnimationBatchTest, CyclesOfZeroOrLessPlayAtTheShortestTick) {
    Installation game;
    game.SavePictures(DataSet::Ex, AnimationPictures());
    demo::AnimationArchiveWriter writer(SequenceHeaderSize(DataSet::Ex));
    writer.Add(100, {Sequence(3, 5, 0, {kA, kA, kB})});
    writer.Add(101, {Sequence(3, 5, -400, {kC})});
    game.SaveAnimations(DataSet::Ex, writer);
    AnimationLibrary library(game.table);
    for (const ExportFormat format : {ExportFormat::Apng, ExportFormat::Sheet}) {
        const std::string prefix = format == ExportFormat::Apng ? "A" : "S";
        const BatchResult result = ExportAnimations({{game.folder(), prefix, format}, DataSet::Ex, 0, 3, 5, 2}, nullptr,
                                                    library, game.table, GlobalPalette());
        EXPECT_EQ(result.itemsWritten, 2) << result.failure;
    }
    const test::ApngRead zero = test::ReadApngFrames(game.Read("A1000305.png"));
    ASSERT_TRUE(zero.ok) << zero.problem;
    ASSERT_EQ(zero.frames.size(), 2u);
    // Two frames of 10 ms, then one.
    EXPECT_EQ(zero.frames[0].delayNumerator, 1);
    EXPECT_EQ(zero.frames[0].delayDenominator, 50);
    EXPECT_EQ(zero.frames[1].delayNumerator, 1);
    EXPECT_EQ(zero.frames[1].delayDenominator, 100);
    const auto bytes = game.Read("S1001305.json");
    // The record with the cycle of -400 has one frame, whose duration is given in milliseconds.
    EXPECT_EQ(nlohmann::json::parse(std::string(bytes.begin(), bytes.end()))["frames"]["0"]["duration"], 10);
}

TEST(AnimationBatchTest, MissingFoldersAreCreatedWithTheirParents) {
    Installation game;
    SaveAnimationRecords(game);
    AnimationLibrary library(game.table);
    // None of the three levels exists beforehand, so creating only the last one would fail.
    const std::string folder = game.folder() + "a/b/c/";
    const BatchResult result = ExportAnimations({{folder, "KV", ExportFormat::Apng}, DataSet::Ex, 0, 3, 5, 1}, nullptr,
                                                library, game.table, GlobalPalette());
    EXPECT_EQ(result.failure, "");
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "KV1000305.png"));
}

}  // namespace
}  // namespace kavelo
