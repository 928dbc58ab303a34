/*
 * Checks how pictures are read from an index file and a data file opened through an ArchiveTable.
 * The tests write small archives into a temporary directory, open them in the table, then compare
 * pixels, palettes, unread byte counts and exact error texts. A picture is asked for by its
 * position in the index, not by the number stored in its record. Both files of a data set must be
 * open before a read, and failures arrive as ArchiveError, which ErrorOf turns into comparable
 * text.
 */
#include <gtest/gtest.h>

#include "archive_error.h"
#include "picture_reader.h"
#include "picture_writer.h"
#include "test_support.h"

namespace kavelo {
namespace {

using test::Bytes;

class PictureReaderTest : public ::testing::Test {
protected:
    void SetUp() override { table.Reset(16); }

    // A failed ASSERT returns from this helper only: the calling test is marked as failed but
    // carries on.
    void Open(const demo::PictureArchiveWriter& writer, DataSet set = DataSet::V3) {
        writer.Save(dir.path() / "index.bin", dir.path() / "data.bin");
        ASSERT_TRUE(table.entry(set, ArchiveKind::PictureIndex).Open(dir.path() / "index.bin"));
        ASSERT_TRUE(table.entry(set, ArchiveKind::PictureData).Open(dir.path() / "data.bin"));
    }

    // Turns only ArchiveError into text; another exception type would leave the helper and fail
    // the test. The own palette is requested here, so callers can check what a failing read does
    // to it.
    std::string ErrorOf(DataSet set, std::int32_t number, PictureImage& image) {
        try {
            ReadPicture(table, set, number, image, true);
        } catch (const ArchiveError& error) {
            return error.what();
        }
        return "no error";
    }

    // Declared before the table, so the table is destroyed first, while the directory object still
    // exists.
    test::TempDir dir;
    ArchiveTable table;
};

TEST_F(PictureReaderTest, ReadsByPhysicalNumberWithOwnPalette) {
    demo::PictureArchiveWriter writer;
    // The stream unpacks to eight pixels: 03 copies three bytes, C1 gives one zero, 82 05 gives
    // two fives, and 10 02 copies the two bytes after it.
    writer.Add(demo::MakeInfo(500, 4, 2, -2, -1, 77),
               demo::MakeRecordFromStream(1, Bytes({0x03, 0x0A, 0x0B, 0x0C, 0xC1, 0x82, 0x05, 0x10, 0x02, 0x07, 0x08})));
    writer.Add(demo::MakeInfo(7, 2, 2), demo::MakeRecordFromStream(3, Bytes({0x04, 1, 2, 3, 4, 0x06, 0, 0, 0, 0xFF, 0xFF, 0xFF}), 6));
    writer.Add(demo::MakeInfo(8, 2, 1), demo::MakePictureRecord(2, Bytes({5, 6}), Bytes({1, 2, 3, 4, 5, 6, 7})));
    Open(writer);

    PictureImage image;
    ReadPicture(table, DataSet::V3, 0, image, true);
    EXPECT_EQ(image.info.number, 500);
    // 11 stream bytes plus a 16-byte record header.
    EXPECT_EQ(image.info.dataLength, 27u);
    EXPECT_EQ(image.info.mapNumber, 77);
    EXPECT_EQ(image.pixels, Bytes({0x0A, 0x0B, 0x0C, 0x00, 0x05, 0x05, 0x07, 0x08}));
    EXPECT_TRUE(image.ownPalette.empty());

    ReadPicture(table, DataSet::V3, 1, image, true);
    EXPECT_EQ(image.info.number, 7);
    // The last 6 of the 10 unpacked bytes are colours, three bytes each, which gives two entries.
    EXPECT_EQ(image.ownPalette, (Palette{0x000000, 0xFFFFFF}));
    EXPECT_EQ(image.pixels.size(), 10u) << "palette bytes stay after the pixels";

    // Seven colour bytes: two entries, the last byte ignored.
    ReadPicture(table, DataSet::V3, 2, image, true);
    EXPECT_EQ(image.ownPalette, (Palette{0x030201, 0x060504}));

    // Not wanted: the own palette keeps what it had.
    image.ownPalette = {42};
    ReadPicture(table, DataSet::V3, 1, image, false);
    EXPECT_EQ(image.ownPalette, Palette{42});
}

TEST_F(PictureReaderTest, CountIgnoresATrailingPartialRecord) {
    // An index record takes 40 bytes, so 4005 bytes hold 100 records with 5 left over.
    const struct {
        std::size_t bytes;
        std::int32_t count;
    } cases[] = {{0, 0}, {39, 0}, {40, 1}, {4005, 100}};
    for (const auto& c : cases) {
        demo::WriteFile(dir.path() / "index.bin", std::vector<std::uint8_t>(c.bytes, 0));
        ASSERT_TRUE(table.entry(DataSet::Ex, ArchiveKind::PictureIndex).Open(dir.path() / "index.bin"));
        EXPECT_EQ(PictureCount(table, DataSet::Ex), c.count) << c.bytes << " bytes";
    }
    EXPECT_EQ(PictureCount(table, DataSet::Puk2), 0) << "closed index";
}

TEST_F(PictureReaderTest, FailureTexts) {
    demo::PictureArchiveWriter writer;
    for (int i = 0; i < 5; ++i) writer.Add(demo::MakeInfo(i, 1, 1), demo::MakePictureRecord(1, Bytes({1})));
    Open(writer);
    // Ex gets an index without records, Base gets an index but no data file, and Puk2 stays
    // closed.
    demo::WriteFile(dir.path() / "empty.bin", {});
    ASSERT_TRUE(table.entry(DataSet::Ex, ArchiveKind::PictureIndex).Open(dir.path() / "empty.bin"));
    ASSERT_TRUE(table.entry(DataSet::Ex, ArchiveKind::PictureData).Open(dir.path() / "data.bin"));
    ASSERT_TRUE(table.entry(DataSet::Base, ArchiveKind::PictureIndex).Open(dir.path() / "index.bin"));

    // The upper bound in the message is the count less one, hence -1 for the empty index. Base
    // with 99 shows that the open check comes before the range check.
    const struct {
        DataSet set;
        std::int32_t number;
        const char* error;
    } cases[] = {
        {DataSet::V3, 4, "no error"},
        {DataSet::V3, 5, "编号超出范围[0 - 4]"},
        {DataSet::V3, -1, "编号超出范围[0 - 4]"},
        {DataSet::V3, INT32_MIN, "编号超出范围[0 - 4]"},
        {DataSet::Ex, 0, "编号超出范围[0 - -1]"},
        {DataSet::Base, 0, "文件还未打开"},
        {DataSet::Base, 99, "文件还未打开"},
        {DataSet::Puk2, 0, "文件还未打开"},
    };
    for (const auto& c : cases) {
        PictureImage image;
        // A marker no written record carries, so a read that fails early can be seen to have left
        // the info alone.
        image.info.number = -42;
        const std::string error = ErrorOf(c.set, c.number, image);
        EXPECT_EQ(error, c.error) << static_cast<int>(c.set) << "/" << c.number;
        if (error != "no error") {
            EXPECT_EQ(image.info.number, -42) << "record untouched before the read";
        }
    }
}

TEST_F(PictureReaderTest, DamagedRecords) {
    demo::PictureArchiveWriter writer;
    writer.Add(demo::MakeInfo(0, 2, 2), demo::MakePictureRecord(1, Bytes({1, 2, 3, 4})));
    PictureInfo pastEnd = demo::MakeInfo(1, 2, 2);
    pastEnd.dataOffset = 0xFFFFFF00u;
    pastEnd.dataLength = 24;
    writer.AddIndexOnly(pastEnd);
    PictureInfo huge = demo::MakeInfo(2, 2, 2);
    huge.dataLength = 0xFFFFFFFFu;
    writer.AddIndexOnly(huge);
    PictureInfo cut = demo::MakeInfo(3, 2, 2);
    // Picture 0 was added first and sits at offset 0, so this entry decodes to the pixels of
    // picture 0.
    cut.dataOffset = 0;
    cut.dataLength = 0x1000;  // runs past the end of the data file
    writer.AddIndexOnly(cut);
    // 81 01 is a valid run, then decoding stops at 45. The error gives offset 2, counted from the
    // start of the stream and not of the record.
    writer.Add(demo::MakeInfo(4, 2, 2), demo::MakeRecordFromStream(1, Bytes({0x81, 1, 0x45})));
    Open(writer);

    PictureImage image;
    // Past the end: a buffer of zeros, a version-0 record of 8 raw zero bytes.
    // Each says how much of its record the file does not hold.
    EXPECT_EQ(ErrorOf(DataSet::V3, 1, image), "no error");
    EXPECT_EQ(image.pixels, std::vector<std::uint8_t>(8, 0));
    EXPECT_EQ(image.unread, 24u);
    EXPECT_EQ(ErrorOf(DataSet::V3, 2, image), "数据长度超出上限[4294967295]");
    EXPECT_EQ(image.info.number, 2) << "the record is read before the data";
    EXPECT_EQ(ErrorOf(DataSet::V3, 3, image), "no error");
    EXPECT_EQ(image.pixels, Bytes({1, 2, 3, 4}));
    const std::uint32_t held = static_cast<std::uint32_t>(std::filesystem::file_size(dir.path() / "data.bin"));
    EXPECT_EQ(image.unread, 0x1000u - held);
    EXPECT_EQ(ErrorOf(DataSet::V3, 0, image), "no error");
    // The same image object held a nonzero count from the read before, so a complete read must set
    // it back to 0.
    EXPECT_EQ(image.unread, 0u);
    EXPECT_EQ(ErrorOf(DataSet::V3, 4, image), "解码错误:偏移[2]");

    std::vector<std::uint8_t> record;
    PictureInfo info{};
    // The return value is the number of bytes the file supplied, while the buffer keeps the full
    // length named by the index.
    EXPECT_EQ(ReadPictureRecord(table, DataSet::V3, 3, info, record), held);
    EXPECT_EQ(record.size(), 0x1000u);
    EXPECT_EQ(record[0x0FFF], 0) << "bytes beyond the file stay 0";
}

TEST_F(PictureReaderTest, UndecodableRecordSaysSo) {
    demo::PictureArchiveWriter writer;
    // A size of 0 by 5 leaves no pixels to decode, which fails with a text of its own and must not
    // disturb the palette already in the image.
    writer.Add(demo::MakeInfo(0, 0, 5), demo::MakePictureRecord(1, Bytes({1, 2})));
    Open(writer);
    PictureImage image;
    image.ownPalette = {1, 2};
    EXPECT_EQ(ErrorOf(DataSet::V3, 0, image), "解码失败");
    EXPECT_EQ(image.ownPalette, (Palette{1, 2}));
}

}  // namespace
}  // namespace kavelo
