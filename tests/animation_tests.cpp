/*
 * Checks how animations are found in their archives, turned into runs of pictures, mirrored, given
 * hidden palettes and placed on a canvas. The fixtures build archives in memory, write them to a
 * temporary folder and open them in one ArchiveTable, from which the AnimationLibrary reads.
 * Table, library and the loaded animation live through a whole test, so several tests also check
 * what one load leaves for the next. HiddenPaletteTest adds a large V3 picture archive to that
 * fixture, and the last test runs the same calls over a complete sample game. Expected error texts
 * are compared word for word.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "animation.h"
#include "animation_writer.h"
#include "archive_error.h"
#include "catalogue.h"
#include "picture_writer.h"
#include "sample_game.h"
#include "test_support.h"

namespace kavelo {
namespace {

using demo::SequenceSpec;
using test::Bytes;

// Only an ArchiveError becomes text; an exception of another type passes through and fails the
// test. The answer "no error" lets one comparison cover both good and bad cases in a table.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const ArchiveError& error) {
        return error.what();
    }
    return "no error";
}

class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override { table.Reset(16); }

    // Each call writes under a fresh number, so opening a set and kind a second time does not
    // overwrite the file opened before. The assertion leaves only this helper, not the test that
    // called it.
    void OpenFile(DataSet set, ArchiveKind kind, const std::vector<std::uint8_t>& bytes) {
        const auto path = dir.path() / ("file" + std::to_string(files++) + ".bin");
        demo::WriteFile(path, bytes);
        ASSERT_TRUE(table.entry(set, kind).Open(path));
    }
    void OpenAnimations(DataSet set, const demo::AnimationArchiveWriter& writer) {
        OpenFile(set, ArchiveKind::AnimationIndex, writer.index());
        OpenFile(set, ArchiveKind::AnimationData, writer.data());
    }
    // The index is written before the data, so after this call its file number is files - 2.
    // IndexWithoutCandidatesIsReadOncePerIndex relies on that order.
    void OpenPictures(DataSet set, const demo::PictureArchiveWriter& writer) {
        OpenFile(set, ArchiveKind::PictureIndex, writer.index());
        OpenFile(set, ArchiveKind::PictureData, writer.data());
    }
    // Pictures 0 to n-1 of width 2 and height 1; picture i holds colour
    // indices i+1, i+2 and the offsets (i, -i).
    void OpenSmallPictures(DataSet set, int n = 12) {
        demo::PictureArchiveWriter writer;
        // The stored number is 1000 plus the position, so a test can tell from info.number which
        // picture was loaded: 1005 is picture 5.
        for (int i = 0; i < n; ++i)
            writer.Add(demo::MakeInfo(1000 + i, 2, 1, i, -i),
                       demo::MakePictureRecord(1, Bytes({i + 1, i + 2})));
        OpenPictures(set, writer);
    }

    // Loads into the shared member, so a test can look afterwards at what a failed load did to the
    // previous result.
    std::string LoadError(DataSet set, std::int32_t record, std::int32_t direction, std::int32_t action) {
        return ErrorOf([&] { library.LoadAnimation(set, record, direction, action, loaded); });
    }

    test::TempDir dir;
    int files = 0;
    ArchiveTable table;
    // Built from table, which must therefore stay declared above it: members are constructed in
    // the order of their declaration.
    AnimationLibrary library{table};
    LoadedAnimation loaded;
};

std::vector<std::uint8_t> Concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The frame bytes alone: a sequence is built with a 12-byte header and the header is cut off, so
// that tests can put their own header in front.
std::vector<std::uint8_t> Frames(std::initializer_list<std::int32_t> pictures) {
    SequenceSpec spec;
    spec.pictures = pictures;
    auto bytes = demo::SequenceBytes(spec, 12);
    bytes.erase(bytes.begin(), bytes.begin() + 12);
    return bytes;
}

TEST(ActionNamesTest, TwentyOneNamesAndNoneOutside) {
    // The position in this list is the action number, so the order matters as much as the words:
    // action 5 is the sixth name.
    const std::array<const char*, 21> expected = {"站立", "走路", "跑步准备", "跑步", "跑步结束", "攻击", "魔法",
                                                  "投掷", "受伤", "防御", "倒下", "坐下", "招手", "高兴",
                                                  "生气", "悲伤", "点头", "拳", "剪", "包", "钓鱼"};
    for (int i = 0; i < 21; ++i) {
        EXPECT_STREQ(ActionNames[static_cast<std::size_t>(i)], expected[static_cast<std::size_t>(i)]) << i;
        EXPECT_STREQ(ActionName(i), expected[static_cast<std::size_t>(i)]) << i;
    }
    // The first value on either side of the list and two extreme ones; each gives a null pointer
    // instead of reading outside the table.
    for (const std::int32_t outside : {-1, 21, 32767, INT_MIN}) EXPECT_EQ(ActionName(outside), nullptr) << outside;
}

TEST(AnimationConstantsTest, RecordBaseAndHeaderSizeByEdition) {
    // Written as plain numbers on purpose: other tests call RecordBase and SequenceHeaderSize to
    // build their archives, and would move along with a wrong value without noticing.
    const struct {
        DataSet set;
        std::int32_t base;
        std::size_t header;
    } cases[] = {{DataSet::Base, 2375, 12}, {DataSet::Ex, 0, 12}, {DataSet::V3, 0, 20}, {DataSet::Puk2, 0, 20}};
    for (const auto& c : cases) {
        EXPECT_EQ(RecordBase(c.set), c.base);
        EXPECT_EQ(SequenceHeaderSize(c.set), c.header);
    }
}

TEST_F(AnimationTest, CountIsWholeRecordsMinusTheBase) {
    // An index record has 12 bytes. 2376 records less the base of 2375 leave 1, and a single
    // missing byte makes it 0. 100 records give -2275, as the count is not held at zero. For Ex,
    // 47 bytes hold 3 whole records and the other 11 bytes are ignored.
    const struct {
        DataSet set;
        std::size_t bytes;
        std::int32_t count;
    } cases[] = {
        {DataSet::Base, 2376 * 12, 1},
        {DataSet::Base, 2376 * 12 - 1, 0},
        {DataSet::Base, 100 * 12, 100 - 2375},
        {DataSet::Ex, 3 * 12 + 11, 3},
        {DataSet::V3, 0, 0},
    };
    for (const auto& c : cases) {
        OpenFile(c.set, ArchiveKind::AnimationIndex, std::vector<std::uint8_t>(c.bytes, 0));
        // Empty but open: with the data file closed the count would be 0 whatever the index holds.
        OpenFile(c.set, ArchiveKind::AnimationData, {});
        EXPECT_EQ(AnimationCount(table, c.set), c.count) << static_cast<int>(c.set) << " " << c.bytes;
    }
}

TEST_F(AnimationTest, ReadsTheIndexRecordFieldsFromTheirBytes) {
    // Record 0 is filled with 0xEE, so a read from the wrong place shows at once. In record 1 the
    // lowest byte comes first: 0x64 is 100, the bytes 0, 2, 0, 0 are 0x200 or 512, and the last
    // field is 3.
    OpenFile(DataSet::Ex, ArchiveKind::AnimationIndex,
             Concat({std::vector<std::uint8_t>(12, 0xEE), Bytes({0x64, 0, 0, 0, 0, 2, 0, 0, 3, 0, 0, 0})}));
    const AnimationInfo info = library.ReadAnimationInfo(DataSet::Ex, 1);
    EXPECT_EQ(info.number, 100);
    EXPECT_EQ(info.dataOffset, 512u);
    EXPECT_EQ(info.sequenceCount, 3);
}

TEST_F(AnimationTest, HeaderBytesGiveTheSequenceAndItsFramesFollow) {
    // Direction 2, action 5, cycle 800, 8 frames; the next sequence's header
    // starts 80 bytes after this one's end.
    const auto header = Bytes({0x02, 0, 0x05, 0, 0x20, 0x03, 0, 0, 0x08, 0, 0, 0});
    // Eight frames showing four pictures twice each, which must come out as four runs.
    const auto frames = Frames({0, 0, 1, 1, 2, 2, 3, 3});
    const auto second = Bytes({0x03, 0, 0x00, 0, 0x10, 0, 0, 0, 0x01, 0, 0, 0});
    const auto tail = Bytes({0, 0, 0x01, 0, 0, 0, 0, 0});  // flags 1 in a 20-byte header

    for (const DataSet set : {DataSet::Ex, DataSet::V3}) {
        // Both header forms begin with the same 12 bytes. The long one adds the 8 bytes of tail,
        // which puts the flags at byte 14.
        const bool longHeader = set == DataSet::V3;
        const auto data = longHeader ? Concat({header, tail, frames, second, tail, Frames({5})})
                                     : Concat({header, frames, second, Frames({5})});
        OpenFile(set, ArchiveKind::AnimationIndex, demo::AnimationInfoBytes(77, 0, 2));
        OpenFile(set, ArchiveKind::AnimationData, data);
        OpenSmallPictures(set);

        library.LoadAnimation(set, 0, 2, 5, loaded);
        EXPECT_EQ(loaded.sequence.direction, 2);
        EXPECT_EQ(loaded.sequence.action, 5);
        EXPECT_STREQ(ActionName(loaded.sequence.action), "攻击");
        EXPECT_EQ(loaded.sequence.cycle, 800);
        EXPECT_EQ(loaded.sequence.frameCount, 8);
        // The short header has no place for flags, so they read as 0.
        EXPECT_EQ(loaded.sequence.flags, longHeader ? 1 : 0);
        EXPECT_EQ(loaded.runs.size(), 4u);

        // This sequence is reached only by stepping over the first one's header and its 8 frames.
        // A wrong header size or frame size would land elsewhere and miss direction 3 or picture
        // 5.
        library.LoadAnimation(set, 0, 3, 0, loaded);
        EXPECT_EQ(loaded.sequence.cycle, 16);
        ASSERT_EQ(loaded.runs.size(), 1u);
        EXPECT_EQ(loaded.runs[0].image.info.number, 1005);
    }
}

TEST_F(AnimationTest, RepeatedPicturesCollapseIntoRuns) {
    OpenSmallPictures(DataSet::Ex);
    demo::AnimationArchiveWriter writer(12);
    // Only neighbouring frames are merged. The last 7 follows a 9 and so starts a third run,
    // although its picture has been shown before.
    writer.Add(1, {demo::MakeSequence(0, 0, 400, {7, 7, 9, 7})});
    OpenAnimations(DataSet::Ex, writer);

    library.LoadAnimation(DataSet::Ex, 0, 0, 0, loaded);
    EXPECT_EQ(loaded.sequence.frameCount, 4);
    ASSERT_EQ(loaded.runs.size(), 3u);
    // One entry for each frame, naming its run: frames 0 and 1 share run 0, frame 2 is in run 1
    // and frame 3 in run 2.
    EXPECT_EQ(loaded.frameRuns, (std::vector<std::int32_t>{0, 0, 1, 2}));
    const struct {
        std::int32_t number;
        std::uint16_t repeat;
    } expected[] = {{1007, 2}, {1009, 1}, {1007, 1}};
    for (std::size_t r = 0; r < 3; ++r) {
        EXPECT_EQ(loaded.runs[r].image.info.number, expected[r].number) << r;
        EXPECT_EQ(loaded.runs[r].repeat, expected[r].repeat) << r;
    }
    // The third run carries pixels of its own, those of picture 7: 7 + 1 and 7 + 2.
    EXPECT_EQ(loaded.runs[2].image.pixels, Bytes({8, 9}));
    EXPECT_TRUE(loaded.palette.empty());
}

TEST_F(AnimationTest, StretchLongerThanARunCanCountIsSplit) {
    OpenSmallPictures(DataSet::Ex);
    // The repeat count has 16 bits, so 70000 equal frames need two runs, 65535 and 4465. The
    // different picture added next makes the third.
    SequenceSpec sequence = demo::MakeSequence(0, 0, 100, std::vector<std::int32_t>(70000, 3));
    sequence.pictures.push_back(4);
    demo::AnimationArchiveWriter writer(12);
    writer.Add(1, {sequence});
    OpenAnimations(DataSet::Ex, writer);

    library.LoadAnimation(DataSet::Ex, 0, 0, 0, loaded);
    ASSERT_EQ(loaded.runs.size(), 3u);
    EXPECT_EQ(loaded.runs[0].repeat, 65535);
    EXPECT_EQ(loaded.runs[1].repeat, 70000 - 65535);
    EXPECT_EQ(loaded.runs[1].image.info.number, 1003);
    EXPECT_EQ(loaded.runs[2].repeat, 1);
    // Frame 65534 is the last that fits run 0 and frame 65535 opens run 1. Frame 70000, counted
    // from zero, is the added picture.
    EXPECT_EQ(loaded.frameRuns[65534], 0);
    EXPECT_EQ(loaded.frameRuns[65535], 1);
    EXPECT_EQ(loaded.frameRuns[70000], 2);
}

TEST_F(AnimationTest, FlagBitZeroOfLongHeadersMirrors) {
    // A 3 × 2 picture: bottom row 1 2 3, top row 4 5 6, with own palette
    // bytes after the pixels that the mirrored buffer does not keep.
    demo::PictureArchiveWriter pictures;
    pictures.Add(demo::MakeInfo(0, 3, 2, -1, -2), demo::MakePictureRecord(3, Bytes({1, 2, 3, 4, 5, 6}), Bytes({9, 9, 9})));
    // Unmirrored pixels come back with the own palette's three bytes still behind them, so the
    // buffer is longer than width times height.
    const auto plain = Bytes({1, 2, 3, 4, 5, 6, 9, 9, 9});
    // Each row is reversed in place and the rows keep their order: 1 2 3 becomes 3 2 1 and 4 5 6
    // becomes 6 5 4. The buffer keeps its length, with zeros where the palette bytes were.
    const auto mirrored = Bytes({3, 2, 1, 6, 5, 4, 0, 0, 0});
    const struct {
        DataSet set;
        std::uint16_t flags;
        std::vector<std::uint8_t> pixels;
    } cases[] = {
        {DataSet::V3, 1, mirrored},  {DataSet::Puk2, 0xFFFF, mirrored}, {DataSet::V3, 0, plain},
        {DataSet::V3, 2, plain},     {DataSet::Ex, 1, plain},  // 12-byte headers carry no flags
    };
    // Only bit 0 counts: 0xFFFF has it set and mirrors, 2 does not.
    for (const auto& c : cases) {
        OpenPictures(c.set, pictures);
        // Loading from V3 or Puk2 looks for a hidden palette in the V3 picture index and fails
        // when that is closed, so it is opened for each case.
        OpenPictures(DataSet::V3, pictures);  // too short for hidden-palette candidates
        demo::AnimationArchiveWriter writer(SequenceHeaderSize(c.set));
        SequenceSpec sequence = demo::MakeSequence(0, 0, 100, {0});
        sequence.flags = c.flags;
        writer.Add(1, {sequence});
        OpenAnimations(c.set, writer);

        library.LoadAnimation(c.set, 0, 0, 0, loaded);
        ASSERT_EQ(loaded.runs.size(), 1u);
        EXPECT_EQ(loaded.runs[0].image.pixels, c.pixels) << static_cast<int>(c.set) << " flags " << c.flags;
        EXPECT_EQ(loaded.runs[0].image.info.offsetX, -1) << "offsets are not mirrored";
        // The record does carry palette bytes, but an animation's pictures are loaded without
        // handing them out as a palette.
        EXPECT_TRUE(loaded.runs[0].image.ownPalette.empty());
    }
}

TEST_F(AnimationTest, SearchTakesTheFirstMatchAndReportsWhatIsMissing) {
    OpenSmallPictures(DataSet::Base);
    demo::AnimationArchiveWriter writer(12);
    // The first 2375 index records of Base lie below its record base, so these fillers make the
    // next one record 2375, the first that counts.
    for (int i = 0; i < RecordBase(DataSet::Base); ++i) writer.AddIndexOnly(i, 0, 0);
    // Two sequences share direction 3 and action 5 but show different pictures, so the loaded
    // picture tells which one the search took.
    writer.Add(500, {demo::MakeSequence(1, 0, 100, {1}), demo::MakeSequence(3, 5, 100, {2}), demo::MakeSequence(3, 5, 100, {3}),
                     demo::MakeSequence(-1, 20, 100, {4})});
    const std::uint32_t end = static_cast<std::uint32_t>(writer.data().size());
    for (int i = 0; i < 4; ++i) writer.AddIndexOnly(600 + i, 0, 0);
    writer.AddIndexOnly(700, 0, -3);
    writer.AddIndexOnly(701, end, 1);  // a block at the very end of the file
    OpenAnimations(DataSet::Base, writer);

    // Record 2375 itself, four records without sequences, the one with count -3 and the one at the
    // end of the data make seven: 2375 to 2381.
    ASSERT_EQ(AnimationCount(table, DataSet::Base), 7);
    library.LoadAnimation(DataSet::Base, 2375, 3, 5, loaded);
    EXPECT_EQ(loaded.runs[0].image.info.number, 1002) << "the first of two equal sequences";
    library.LoadAnimation(DataSet::Base, 2375, -1, 20, loaded);
    EXPECT_EQ(loaded.runs[0].image.info.number, 1004) << "directions compare as signed values";

    EXPECT_EQ(LoadError(DataSet::Base, 2375, 2, 5), "无此动画: ID=2375, 方向=2, 动作=5");
    EXPECT_EQ(LoadError(DataSet::Base, 2380, 3, 5), "无此动画: ID=2380, 方向=3, 动作=5") << "sequenceCount -3";
    EXPECT_EQ(LoadError(DataSet::Base, 2376, 0, 0), "无此动画: ID=2376, 方向=0, 动作=0") << "sequenceCount 0";
    // 65539 is 65536 + 3. Cut to 16 bits it would become 3 and wrongly find the sequence with
    // direction 3 and action 5.
    EXPECT_EQ(LoadError(DataSet::Base, 2375, 65539, 5), "无此动画: ID=2375, 方向=65539, 动作=5")
        << "a request is not cut to 16 bits";
    EXPECT_EQ(loaded.runs[0].image.info.number, 1004) << "a failed load leaves the last good one";

    const SequenceScan scan = library.ScanSequences(DataSet::Base, 2375);
    EXPECT_EQ(scan.info.number, 500);
    // The two maxima are taken apart from each other: 3 comes from the sequences with action 5,
    // while action 20 belongs to the one with direction -1.
    EXPECT_EQ(scan.highestDirection, 3);
    EXPECT_EQ(scan.highestAction, 20);
    for (const std::int32_t record : {2376, 2380}) {
        const SequenceScan none = library.ScanSequences(DataSet::Base, record);
        // With no sequence to look at, both maxima stay at -1, which sets an empty record apart
        // from one that has only direction 0.
        EXPECT_EQ(none.highestDirection, -1);
        EXPECT_EQ(none.highestAction, -1);
    }
}

TEST_F(AnimationTest, HeldInfoSparesTheIndexOnlyForItsOwnRecord) {
    OpenSmallPictures(DataSet::Ex);
    demo::AnimationArchiveWriter writer(12);
    writer.Add(10, {demo::MakeSequence(0, 0, 100, {1})});
    writer.Add(11, {demo::MakeSequence(0, 0, 100, {2})});
    OpenAnimations(DataSet::Ex, writer);

    // Held for record 0 but pointing at the block of record 1.
    HeldAnimationInfo held{DataSet::Ex, 0, library.ReadAnimationInfo(DataSet::Ex, 1)};
    // The two records show different pictures, so the number reveals the source: 1002 can only
    // come through the held info, 1001 through the index.
    library.LoadAnimation(DataSet::Ex, 0, 0, 0, loaded, &held);
    EXPECT_EQ(loaded.runs[0].image.info.number, 1002) << "used for its own record";
    // Only the edition changes here. The record still matches, so a comparison of the record alone
    // would wrongly accept it.
    held.set = DataSet::V3;
    library.LoadAnimation(DataSet::Ex, 0, 0, 0, loaded, &held);
    EXPECT_EQ(loaded.runs[0].image.info.number, 1001) << "ignored for another edition";
    held = {DataSet::Ex, 1, library.ReadAnimationInfo(DataSet::Ex, 0)};
    library.LoadAnimation(DataSet::Ex, 0, 0, 0, loaded, &held);
    EXPECT_EQ(loaded.runs[0].image.info.number, 1001) << "ignored for another record";
}

TEST_F(AnimationTest, ClosedAnimationFilesCountNothingAndFailEveryRead) {
    OpenSmallPictures(DataSet::Ex);
    demo::AnimationArchiveWriter writer(12);
    writer.Add(1, {demo::MakeSequence(0, 0, 100, {1})});
    writer.Save(dir.path() / "index.bin", dir.path() / "data.bin");
    // Correct for record 0: number 1, offset 0, one sequence. Sparing the index read must still
    // not hide that a file is closed.
    const HeldAnimationInfo held{DataSet::Ex, 0, {1, 0, 1}};

    for (const int open : {0, 1, 2}) {  // nothing, index only, data only
        // Both are closed at the start of each round, so that the file opened in the round before
        // does not stay open.
        table.entry(DataSet::Ex, ArchiveKind::AnimationIndex).Close();
        table.entry(DataSet::Ex, ArchiveKind::AnimationData).Close();
        if (open == 1) {
            ASSERT_TRUE(table.entry(DataSet::Ex, ArchiveKind::AnimationIndex).Open(dir.path() / "index.bin"));
        }
        if (open == 2) {
            ASSERT_TRUE(table.entry(DataSet::Ex, ArchiveKind::AnimationData).Open(dir.path() / "data.bin"));
        }
        // The count treats a closed file as empty and gives 0, while the reads below throw.
        EXPECT_EQ(AnimationCount(table, DataSet::Ex), 0) << open;
        EXPECT_EQ(LoadError(DataSet::Ex, 0, 0, 0), "文件还未打开") << open;
        EXPECT_EQ(ErrorOf([&] { library.LoadAnimation(DataSet::Ex, 0, 0, 0, loaded, &held); }), "文件还未打开");
        EXPECT_EQ(ErrorOf([&] { library.ScanSequences(DataSet::Ex, 0); }), "文件还未打开") << open;
    }
    // Nothing was ever opened for Puk2 in this test, so its table entry is still in its first
    // state.
    EXPECT_EQ(ErrorOf([&] { library.ReadAnimationInfo(DataSet::Puk2, 0); }), "文件还未打开");
}

TEST_F(AnimationTest, ImpossibleFrameCountsFailBeforeAnyAllocation) {
    OpenSmallPictures(DataSet::V3);
    const struct {
        std::int32_t frameCount;
        const char* error;
    } cases[] = {
        {3, "no error"},
        {0, "动画帧数无效: ID=0, 帧数=0"},
        {-1, "动画帧数无效: ID=0, 帧数=-1"},
        {INT_MIN, "动画帧数无效: ID=0, 帧数=-2147483648"},
        {INT_MAX, "动画帧数无效: ID=0, 帧数=2147483647"},
        {4, "动画帧数无效: ID=0, 帧数=4"},  // one frame more than the file holds
    };
    for (const auto& c : cases) {
        demo::AnimationArchiveWriter writer(20);
        // The archive holds three frames; changing frameCount alters only what the header claims.
        // 3 fits exactly and 4 runs past the end of the file. INT_MAX has to be refused by
        // comparing it with the file, before memory is reserved for that many frames.
        SequenceSpec sequence = demo::MakeSequence(0, 0, 100, {1, 2, 3});
        sequence.frameCount = c.frameCount;
        writer.Add(1, {sequence});
        OpenAnimations(DataSet::V3, writer);
        EXPECT_EQ(LoadError(DataSet::V3, 0, 0, 0), c.error) << c.frameCount;
    }

    // A negative count in a sequence that is stepped over leaves nothing to
    // find behind it.
    demo::AnimationArchiveWriter writer(20);
    // Stepping over -2 frames would move the reader backwards, so the search must stop here and
    // not reach the sound sequence that follows.
    SequenceSpec backwards = demo::MakeSequence(0, 0, 100, {1});
    backwards.frameCount = -2;
    writer.Add(1, {backwards, demo::MakeSequence(1, 0, 100, {1})});
    OpenAnimations(DataSet::V3, writer);
    // The text differs from the cases above: a bad count in the wanted sequence is named as such,
    // while one met on the way to it makes the data incomplete.
    EXPECT_EQ(LoadError(DataSet::V3, 0, 1, 0), "动画数据不完整: ID=0");
    // The first header was whole, so its direction 0 still counts.
    EXPECT_EQ(library.ScanSequences(DataSet::V3, 0).highestDirection, 0);
}

TEST_F(AnimationTest, TruncatedFilesFailWithATextAtEveryLength) {
    OpenSmallPictures(DataSet::V3);
    demo::AnimationArchiveWriter writer(20);
    writer.Add(1, {demo::MakeSequence(0, 0, 100, {1, 1}), demo::MakeSequence(1, 0, 100, {2})});
    // The wanted sequence, direction 2 and action 1, is the last in the file, so the search passes
    // two others and the load needs the final byte.
    writer.Add(2, {demo::MakeSequence(0, 1, 100, {3}), demo::MakeSequence(4, 5, 100, {4, 5, 4}), demo::MakeSequence(2, 1, 100, {6})});
    const std::size_t full = writer.data().size();

    // Data cut at every length: the last sequence of record 1 needs all of it.
    for (std::size_t length = 0; length <= full; ++length) {
        OpenFile(DataSet::V3, ArchiveKind::AnimationIndex, writer.index());
        OpenFile(DataSet::V3, ArchiveKind::AnimationData,
                 std::vector<std::uint8_t>(writer.data().begin(), writer.data().begin() + static_cast<std::ptrdiff_t>(length)));
        const std::string error = LoadError(DataSet::V3, 1, 2, 1);
        if (length == full) {
            EXPECT_EQ(error, "no error");
        } else {
            // Which text appears depends on where the cut falls. In a header or in frames to be
            // stepped over, the data is incomplete; after the last header, that header's count of
            // 1 no longer fits the file.
            EXPECT_TRUE(error == "动画数据不完整: ID=1" || error == "动画帧数无效: ID=1, 帧数=1") << length << ": " << error;
        }
        // The scan reports what the complete headers hold and never fails.
        EXPECT_EQ(ErrorOf([&] { library.ScanSequences(DataSet::V3, 1); }), "no error") << length;
    }

    // Index cut at every length: only whole records are read.
    for (std::size_t length = 0; length <= writer.index().size(); ++length) {
        OpenFile(DataSet::V3, ArchiveKind::AnimationIndex,
                 std::vector<std::uint8_t>(writer.index().begin(), writer.index().begin() + static_cast<std::ptrdiff_t>(length)));
        OpenFile(DataSet::V3, ArchiveKind::AnimationData, writer.data());
        // Record 1 takes the bytes from 12 to 23, so it can be read from a length of 24 on.
        const bool whole = length >= 24;
        EXPECT_EQ(LoadError(DataSet::V3, 1, 2, 1), whole ? "no error" : "读取动画索引失败: ID=1") << length;
        EXPECT_EQ(AnimationCount(table, DataSet::V3), static_cast<std::int32_t>(length / 12));
    }
    // Both files are whole again after the last round, so the number alone causes the failure.
    EXPECT_EQ(LoadError(DataSet::V3, -1, 0, 0), "读取动画索引失败: ID=-1");
    // Twelve times INT_MAX does not fit in 32 bits; the position must not wrap round to a record
    // that exists.
    EXPECT_EQ(LoadError(DataSet::V3, INT_MAX, 0, 0), "读取动画索引失败: ID=2147483647");
}

TEST_F(AnimationTest, CountsThatWalkPastTheFileEndTheSearch) {
    OpenSmallPictures(DataSet::Ex);
    demo::AnimationArchiveWriter writer(12);
    // Claims 32767 sequences where the data holds one. The count alone is no error: the sequence
    // that is there still loads.
    writer.AddIndexOnly(1, 0, 32767);
    writer.AppendData(demo::SequenceBytes(demo::MakeSequence(0, 0, 100, {1}), 12));
    writer.AddIndexOnly(2, 0xFFFFFFF0u, 5);  // a block far past the end
    OpenAnimations(DataSet::Ex, writer);

    library.LoadAnimation(DataSet::Ex, 0, 0, 0, loaded);
    // The search ran out of data before it had seen the promised number of sequences, so it
    // reports incomplete data and not a missing animation.
    EXPECT_EQ(LoadError(DataSet::Ex, 0, 1, 1), "动画数据不完整: ID=0");
    EXPECT_EQ(library.ScanSequences(DataSet::Ex, 0).highestDirection, 0);
    EXPECT_EQ(LoadError(DataSet::Ex, 1, 0, 0), "动画数据不完整: ID=1");
    // No header could be read at that offset, so the maxima stay at -1 and the scan does not
    // throw.
    EXPECT_EQ(library.ScanSequences(DataSet::Ex, 1).highestAction, -1);
}

TEST_F(AnimationTest, PictureFailuresPassThrough) {
    OpenSmallPictures(DataSet::Ex, 5);
    demo::AnimationArchiveWriter writer(12);
    // Picture 1 exists but 5 is one past the last of five. A single bad frame makes the whole load
    // fail, with the text of the picture reader.
    writer.Add(1, {demo::MakeSequence(0, 0, 100, {1, 5})});
    OpenAnimations(DataSet::Ex, writer);
    EXPECT_EQ(LoadError(DataSet::Ex, 0, 0, 0), "编号超出范围[0 - 4]");
    table.entry(DataSet::Ex, ArchiveKind::PictureData).Close();
    EXPECT_EQ(LoadError(DataSet::Ex, 0, 0, 0), "文件还未打开");
}

TEST_F(AnimationTest, AnimationsThatWouldFillTheMemoryAreRefused) {
    // Two pictures of 8192 × 8191 bytes, each a record of a few bytes, shown
    // by frames that alternate between them.
    demo::PictureArchiveWriter pictures;
    // The stream is one skip command with count 0, so a picture of 67,100,672 bytes costs almost
    // nothing in the file. The size of the archive therefore says little about the memory a load
    // needs.
    for (int i = 0; i < 2; ++i) pictures.Add(demo::MakeInfo(i, 8192, 8191), demo::MakeRecordFromStream(1, Bytes({0xC0})));
    OpenPictures(DataSet::Ex, pictures);
    demo::AnimationArchiveWriter writer(12);
    // Alternating pictures never merge, so six frames make six runs. With a buffer for each they
    // would take 402,604,032 bytes.
    writer.Add(1, {demo::MakeSequence(0, 0, 100, {0, 1, 0, 1, 0, 1})});
    OpenAnimations(DataSet::Ex, writer);
    EXPECT_EQ(LoadError(DataSet::Ex, 0, 0, 0), "动画数据过大: ID=0");
}

// A V3 picture archive with hidden-palette candidates: 3840 ordinary
// pictures, then records whose map numbers carry 1 in the upper 16 bits.
class HiddenPaletteTest : public AnimationTest {
protected:
    // Three bytes for each colour, counting up from seed and wrapping after 255. Different seeds
    // give different palettes, so a test can tell whose colours it got.
    static std::vector<std::uint8_t> Colours(std::uint8_t seed, std::size_t count) {
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i < 3 * count; ++i) bytes.push_back(static_cast<std::uint8_t>(seed + i));
        return bytes;
    }
    // The expected palette is made from the same bytes with PaletteFromBytes, so the tests check
    // which record is chosen and not how colour bytes are converted.
    static Palette PaletteOf(std::uint8_t seed, std::size_t count) {
        Palette palette;
        const auto bytes = Colours(seed, count);
        PaletteFromBytes(bytes.data(), bytes.size(), palette);
        return palette;
    }

    void SetUp() override {
        // The table must be reset before OpenPictures below opens files in it.
        AnimationTest::SetUp();
        demo::PictureArchiveWriter pictures;
        const auto dot = [](std::int32_t map, const std::vector<std::uint8_t>& colours) {
            // The stored number is -7 in each record built here, so that a number taken from the
            // file cannot pass for the record's position.
            return std::make_pair(demo::MakeInfo(-7, 1, 1, 0, 0, map), demo::MakePictureRecord(3, Bytes({1}), colours));
        };
        auto [plain, plainRecord] = dot(0, {});
        pictures.Add(plain, plainRecord);
        // Before 3840 a candidate-like map number counts for nothing.
        auto [early, earlyRecord] = dot(0x10005, Colours(200, 4));
        // This is record 1 and has colours of its own, so taking it by mistake would give a
        // visibly wrong palette.
        pictures.Add(early, earlyRecord);
        while (pictures.count() < kHiddenPaletteFirstRecord) pictures.AddIndexOnly(plain);
        const std::pair<PictureInfo, std::vector<std::uint8_t>> records[] = {
            dot(0x10005, Colours(10, 256)),  // 3840: the palette of animation 0x10005
            dot(0x20005, Colours(60, 3)),    // 3841: upper bits 2, no candidate
            dot(0x10005, Colours(90, 2)),    // 3842: shares the map number, never used
            dot(0x10007, {}),                // 3843: a candidate without colour bytes
        };
        for (const auto& [info, record] : records) pictures.Add(info, record);
        // Past the first piece the index is read in.
        while (pictures.count() < kHiddenPaletteFirstRecord + 16384) pictures.AddIndexOnly(plain);
        auto [late, lateRecord] = dot(0x1FFFF, Colours(30, 5));
        // Lands at 3840 + 16384 = 20224, so it is found only if the scan goes on after its first
        // piece and still counts the records correctly.
        pictures.Add(late, lateRecord);
        OpenPictures(DataSet::V3, pictures);
    }

    // One animation of the given number in the edition, showing V3 picture 0
    // (or the edition's own picture 0).
    void OpenAnimation(DataSet set, std::int32_t number) {
        if (set != DataSet::V3) OpenSmallPictures(set, 1);
        demo::AnimationArchiveWriter writer(SequenceHeaderSize(set));
        // For Base these fillers push the animation to record 2375; for editions with base 0 the
        // loop adds nothing.
        for (std::int32_t i = 0; i < RecordBase(set); ++i) writer.AddIndexOnly(i, 0, 0);
        writer.Add(number, {demo::MakeSequence(0, 0, 100, {0})});
        OpenAnimations(set, writer);
    }
};

TEST_F(HiddenPaletteTest, CandidatesAreTheTaggedRecordsFrom3840On) {
    // Called directly here to look at the list itself. In the tests below FindHiddenPalette loads
    // it when needed.
    library.LoadHiddenPaletteList();
    std::vector<std::pair<std::int32_t, std::int32_t>> found;
    // The numbers expected are positions such as 3840, not the stored -7, so the library must have
    // filled them in. Both records with 0x10005 are listed; choosing the first is left to the
    // lookup.
    for (const PictureInfo& info : library.candidates()) found.emplace_back(info.number, info.mapNumber);
    EXPECT_EQ(found, (std::vector<std::pair<std::int32_t, std::int32_t>>{
                         {3840, 0x10005}, {3842, 0x10005}, {3843, 0x10007}, {3840 + 16384, 0x1FFFF}}));
}

TEST_F(HiddenPaletteTest, V3AndPuk2AnimationsFindTheirsAmongTheV3Pictures) {
    // The first three cases find a palette, and 0x1FFFF needs the record beyond the first piece of
    // the index. Base and Ex use a number that does have a candidate, so an empty result there
    // shows that no lookup is made for them.
    const struct {
        DataSet set;
        std::int32_t number;
        Palette palette;
    } cases[] = {
        {DataSet::V3, 0x10005, PaletteOf(10, 256)},  // the first of two candidates
        {DataSet::Puk2, 0x10005, PaletteOf(10, 256)},
        {DataSet::Puk2, 0x1FFFF, PaletteOf(30, 5)},
        {DataSet::V3, 0x10007, {}},  // candidate without colour bytes: the global palette
        {DataSet::V3, 0x20005, {}},
        {DataSet::V3, 5, {}},
        {DataSet::Base, 0x10005, {}},
        {DataSet::Ex, 0x10005, {}},
    };
    for (const auto& c : cases) {
        OpenAnimation(c.set, c.number);
        // Leftover colours from an earlier load: a load that finds no hidden palette must clear
        // them, or the animation would be shown in another one's colours.
        loaded.palette = {1, 2, 3};
        library.LoadAnimation(c.set, RecordBase(c.set), 0, 0, loaded);
        EXPECT_EQ(loaded.palette, c.palette) << static_cast<int>(c.set) << " " << c.number;
    }
}

TEST_F(HiddenPaletteTest, NeedsTheV3PictureIndexOnlyForV3AndPuk2) {
    table.entry(DataSet::V3, ArchiveKind::PictureIndex).Close();
    Palette palette = {1};
    library.FindHiddenPalette(DataSet::Ex, 0x10005, palette);
    EXPECT_TRUE(palette.empty());
    palette = {1};
    // The closed index is an error here, not an empty result, since otherwise a wrong palette
    // would be used without a word.
    EXPECT_EQ(ErrorOf([&] { library.FindHiddenPalette(DataSet::Puk2, 0x10005, palette); }), "无法打开隐藏调色板");
    // The palette is cleared before the failure, so a caller that catches the error does not go on
    // with old colours.
    EXPECT_TRUE(palette.empty()) << "emptied on every lookup";

    // This opens Puk2 pictures of its own; the V3 index stays closed, and the lookup's error
    // passes through the load.
    OpenAnimation(DataSet::Puk2, 0x10005);
    EXPECT_EQ(LoadError(DataSet::Puk2, 0, 0, 0), "无法打开隐藏调色板");
    OpenAnimation(DataSet::Base, 0x10005);
    EXPECT_EQ(LoadError(DataSet::Base, 2375, 0, 0), "no error");
}

TEST_F(HiddenPaletteTest, ShortIndexHasNoCandidatesAndAnotherIndexIsReadAgain) {
    Palette palette;
    library.FindHiddenPalette(DataSet::V3, 0x10005, palette);
    // Proves that the list has been read, so the empty result below must come from noticing the
    // new index.
    EXPECT_EQ(palette, PaletteOf(10, 256));

    // The game folder changes to one whose V3 index has exactly 3840 records.
    demo::PictureArchiveWriter shorter;
    // These 3840 records have positions 0 to 3839 and the wanted map number with colours. A scan
    // that began one record too early would find a palette.
    for (int i = 0; i < kHiddenPaletteFirstRecord; ++i)
        shorter.Add(demo::MakeInfo(i, 1, 1, 0, 0, 0x10005), demo::MakePictureRecord(3, Bytes({1}), Colours(1, 1)));
    OpenPictures(DataSet::V3, shorter);
    palette = {1};
    library.FindHiddenPalette(DataSet::V3, 0x10005, palette);
    EXPECT_TRUE(palette.empty());
    EXPECT_TRUE(library.candidates().empty());
}

TEST_F(HiddenPaletteTest, IndexWithoutCandidatesIsReadOncePerIndex) {
    // A V3 index whose record 3840 carries the given map number.
    const auto index = [](std::int32_t map) {
        // Both variants differ only in one map number, so their index files have the same length
        // and their picture data is the same. Rewriting the index alone therefore leaves it
        // fitting the data file already open.
        demo::PictureArchiveWriter writer;
        const PictureInfo plain = demo::MakeInfo(-7, 1, 1, 0, 0, 0);
        writer.Add(plain, demo::MakePictureRecord(3, Bytes({1}), {}));
        while (writer.count() < kHiddenPaletteFirstRecord) writer.AddIndexOnly(plain);
        writer.Add(demo::MakeInfo(-7, 1, 1, 0, 0, map), demo::MakePictureRecord(3, Bytes({1}), Colours(10, 256)));
        return writer;
    };
    // Upper bits of 2 make no candidate, so the first lookup stores an empty list. That must count
    // as read, or each later lookup would scan the index again.
    OpenPictures(DataSet::V3, index(0x20005));
    const auto indexFile = dir.path() / ("file" + std::to_string(files - 2) + ".bin");
    Palette palette = {1};
    library.FindHiddenPalette(DataSet::V3, 0x10005, palette);
    EXPECT_TRUE(palette.empty());
    // The same file, of the same length, now with a candidate: the empty
    // list read before stands, the index is not scanned on every lookup.
    demo::WriteFile(indexFile, index(0x10005).index());
    library.FindHiddenPalette(DataSet::V3, 0x10005, palette);
    EXPECT_TRUE(palette.empty());
    // Told that the archives were resolved again, the library reads it anew.
    library.ForgetHiddenPaletteList();
    // Now the changed map number is seen and record 3840 gives its colours.
    library.FindHiddenPalette(DataSet::V3, 0x10005, palette);
    EXPECT_EQ(palette, PaletteOf(10, 256));
}

TEST(RunOffsetsTest, ShiftAllRunsSoThatNoneIsNegative) {
    // Each axis is shifted by its own lowest value, and only if that is negative. In the first
    // case x moves by 5 and y by 1, so (2, -1) becomes (7, 0). In the last case x moves by 10 and
    // y by 2147483648; INT_MAX + 10 and 0 + 2147483648 do not fit and stop at INT_MAX.
    const struct {
        std::vector<std::pair<std::int32_t, std::int32_t>> in, out;
    } cases[] = {
        {{{-5, 3}, {2, -1}}, {{0, 4}, {7, 0}}},
        {{{4, 6}, {1, 2}}, {{4, 6}, {1, 2}}},
        {{{-3, -3}}, {{0, 0}}},
        {{}, {}},
        {{{INT_MAX, 0}, {-10, INT_MIN}}, {{INT_MAX, INT_MAX}, {0, 0}}},  // saturates instead of wrapping
    };
    for (const auto& c : cases) {
        std::vector<AnimationRun> runs(c.in.size());
        for (std::size_t i = 0; i < runs.size(); ++i) {
            runs[i].image.info.offsetX = c.in[i].first;
            runs[i].image.info.offsetY = c.in[i].second;
        }
        NormaliseRunOffsets(runs);
        std::vector<std::pair<std::int32_t, std::int32_t>> out;
        for (const auto& run : runs) out.emplace_back(run.image.info.offsetX, run.image.info.offsetY);
        EXPECT_EQ(out, c.out);
    }
}

TEST(ComposeRunTest, PlacesThePictureAtItsOffsetsSeenFromTheTop) {
    // Pixels are given bottom row first, as in the archives, while y counts from the top edge down
    // to the picture's top row.
    const auto run = [](std::int32_t w, std::int32_t h, std::int32_t x, std::int32_t y, std::vector<std::uint8_t> pixels) {
        AnimationRun r;
        r.image.info = demo::MakeInfo(0, w, h, x, y);
        r.image.pixels = std::move(pixels);
        r.repeat = 1;
        return r;
    };
    const int A = 0xA, B = 0xB, C = 0xC, D = 0xD;
    // In the first case y = 0 means the top row, which is stored last, so A and B land at bytes 9
    // and 10 of 12. With the bottom cut off, a canvas of height 1 keeps the picture's top row C D.
    // With y = -1 the top row is lost and A B moves up to the canvas's top row.
    const struct {
        const char* name;
        std::int32_t width, height;
        AnimationRun run;
        std::vector<std::uint8_t> canvas;  // bottom row first
    } cases[] = {
        {"one row at (1, 0)", 4, 3, run(2, 1, 1, 0, Bytes({A, B})), Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, A, B, 0})},
        {"two rows at (0, 1)", 2, 3, run(2, 2, 0, 1, Bytes({A, B, C, D})), Bytes({A, B, C, D, 0, 0})},
        {"cut at the right", 3, 1, run(2, 1, 2, 0, Bytes({A, B})), Bytes({0, 0, A})},
        {"cut at the left", 3, 1, run(2, 1, -1, 0, Bytes({A, B})), Bytes({B, 0, 0})},
        {"cut at the bottom", 2, 1, run(2, 2, 0, 0, Bytes({A, B, C, D})), Bytes({C, D})},
        {"cut at the top", 2, 2, run(2, 2, 0, -1, Bytes({A, B, C, D})), Bytes({0, 0, A, B})},
        {"wholly outside", 2, 2, run(2, 2, 5, 5, Bytes({A, B, C, D})), Bytes({0, 0, 0, 0})},
        {"own palette bytes after the pixels", 2, 1, run(2, 1, 0, 0, Bytes({A, B, 9, 9, 9})), Bytes({A, B})},
        {"empty canvas", 0, 5, run(2, 1, 0, 0, Bytes({A, B})), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ComposeRunOnCanvas(c.width, c.height, c.run), c.canvas) << c.name;

    // The size must be refused with an ArchiveError. A failed allocation would throw another type,
    // which ErrorOf does not catch.
    EXPECT_EQ(ErrorOf([&] { ComposeRunOnCanvas(INT_MAX, INT_MAX, run(1, 1, 0, 0, Bytes({A}))); }),
              "画布过大[2147483647 x 2147483647]");
}

// Compares width times height pixels only. Own palette bytes may follow them, kept in a plain
// picture and zeroed in a mirrored one, and would spoil a comparison of whole buffers.
bool IsMirrorOf(const PictureImage& a, const PictureImage& b) {
    const auto w = static_cast<std::size_t>(a.info.width), h = static_cast<std::size_t>(a.info.height);
    // Must come before the loops, which index both buffers with the size of a.
    if (a.info.width != b.info.width || a.info.height != b.info.height) return false;
    for (std::size_t r = 0; r < h; ++r)
        for (std::size_t c = 0; c < w; ++c)
            if (a.pixels[r * w + c] != b.pixels[r * w + w - 1 - c]) return false;
    return true;
}

TEST(SampleAnimationsTest, EveryEditionPlaysWithRunsMirrorsAndHiddenPalettes) {
    test::TempDir dir;
    demo::WriteSampleGame(dir.path());
    ArchiveTable table;
    GameFolder game(table);
    game.Open(dir.folder());
    // Stops here if opening the game left any hint, so that a later failure is not blamed on the
    // animations.
    ASSERT_TRUE(game.hints().lines().empty());
    AnimationLibrary library(table);

    for (int d = 0; d < kDataSetCount; ++d) {
        const auto set = static_cast<DataSet>(d);
        const std::int32_t count = AnimationCount(table, set);
        // At least two are needed, as an edition with hidden palettes must show one animation with
        // such a palette and one without.
        ASSERT_GE(count, 2) << d;
        int hidden = 0;
        for (std::int32_t p = 0; p < count; ++p) {
            // Record numbers start at the edition's base, so p = 0 is record 2375 in Base and 0 in
            // Ex.
            const std::int32_t record = p + RecordBase(set);
            const SequenceScan scan = library.ScanSequences(set, record);
            EXPECT_EQ(scan.highestDirection, 7);
            EXPECT_EQ(scan.highestAction, 5);
            LoadedAnimation walk, mirrored;
            library.LoadAnimation(set, record, 1, 1, walk);
            EXPECT_EQ(walk.sequence.frameCount, 8);
            EXPECT_EQ(walk.runs.size(), 4u) << "frames repeat their pictures";
            library.LoadAnimation(set, record, 7, 1, mirrored);
            ASSERT_EQ(mirrored.runs.size(), walk.runs.size());
            // From edition 2 on, direction 7 is direction 1 mirrored. Below that the two must not
            // be mirror images, so a symmetrical sample picture would fail here too.
            EXPECT_EQ(IsMirrorOf(walk.runs[0].image, mirrored.runs[0].image), d >= 2) << d << " record " << record;
            EXPECT_EQ(walk.palette, mirrored.palette);
            if (!walk.palette.empty()) ++hidden;
            EXPECT_TRUE(walk.palette.empty() || walk.palette.size() == 256u);
        }
        // Editions 0 and 1 must have no hidden palette at all; the others need at least one, but
        // by the next check not for each animation.
        EXPECT_EQ(hidden > 0, d >= 2) << d;
        EXPECT_LT(hidden, count) << d;
    }
}

}  // namespace
}  // namespace kavelo
