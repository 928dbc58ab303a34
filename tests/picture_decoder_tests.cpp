/*
 * Checks DecodePicture on hand-made records: run-coded streams, raw data, records refused as a
 * whole, and streams with broken commands. Two helpers wrap a stream in a record with matching
 * picture information, one returning the status and the other the text of the error thrown. The
 * tests keep three outcomes apart: the length of the picture's own palette in bytes, kNotDecodable
 * with an emptied output, and an ArchiveError naming the offset of the failing command.
 */
#include <gtest/gtest.h>

#include "archive_error.h"
#include "picture_decoder.h"
#include "picture_writer.h"
#include "run_writer.h"
#include "test_support.h"

namespace kavelo {
namespace {

using test::Bytes;

// Decodes a stream with a header of the given version for a width × height grid.
std::int32_t Decode(std::uint8_t version, const std::vector<std::uint8_t>& stream, int width, int height,
                    std::vector<std::uint8_t>& out, std::uint32_t paletteLength = 0) {
    const auto record = demo::MakeRecordFromStream(version, stream, paletteLength);
    PictureInfo info = demo::MakeInfo(0, width, height);
    // The length covers the header as well as the stream, so it is taken from the finished record.
    info.dataLength = static_cast<std::uint32_t>(record.size());
    return DecodePicture(info, record, out);
}

// The text is what() in the language current when the error is raised, so the Chinese strings
// expected below need simplified Chinese to be set. A call that does not throw gives "no error",
// whatever status it returned.
std::string DecodeError(std::uint8_t version, const std::vector<std::uint8_t>& stream, int width, int height) {
    std::vector<std::uint8_t> out;
    try {
        Decode(version, stream, width, height, out);
    } catch (const ArchiveError& error) {
        return error.what();
    }
    return "no error";
}

TEST(DecodePictureTest, WorkedExamples) {
    // The high half of a command byte picks the kind: 0 to 2 copy literals, 8 to A repeat a value,
    // C to E skip and leave zeros. The low half is the count, or its top four bits when count
    // bytes follow. In the mixed case 03 copies three bytes, C1 skips one, 82 05 writes two fives
    // and 10 02 copies two, so 3 + 1 + 2 + 2 = 8 fills the 4 × 2 grid. A fill with count 0 still
    // uses up its value byte: in 80 44 the 44 is no command.
    const struct {
        const char* name;
        std::vector<std::uint8_t> stream;
        int width, height;
        std::vector<std::uint8_t> expected;
    } cases[] = {
        {"short literal", Bytes({0x03, 0x0A, 0x0B, 0x0C}), 3, 1, Bytes({0x0A, 0x0B, 0x0C})},
        {"two-byte literal head", Bytes({0x10, 0x02, 0x07, 0x08}), 2, 1, Bytes({0x07, 0x08})},
        {"short fill", Bytes({0x82, 0x05}), 2, 1, Bytes({0x05, 0x05})},
        {"skip one", Bytes({0xC1, 0x82, 0x05}), 3, 1, Bytes({0x00, 0x05, 0x05})},
        {"mixed, 4 × 2", Bytes({0x03, 0x0A, 0x0B, 0x0C, 0xC1, 0x82, 0x05, 0x10, 0x02, 0x07, 0x08}), 4, 2,
         Bytes({0x0A, 0x0B, 0x0C, 0x00, 0x05, 0x05, 0x07, 0x08})},
        {"count 0 changes nothing", Bytes({0x00, 0x80, 0x44, 0xC0, 0x10, 0x00, 0x90, 0x44, 0x00, 0x81, 0x09}), 2, 1,
         Bytes({0x09, 0x00})},
        {"stream ends early: rest stays 0", Bytes({0x81, 0x07}), 3, 1, Bytes({0x07, 0x00, 0x00})},
        {"more commands than the grid needs", Bytes({0x82, 0x01, 0x82, 0x02, 0x35}), 2, 1, Bytes({0x01, 0x01})},
        {"fill cut at the grid's end", Bytes({0x8F, 0x03}), 2, 2, Bytes({3, 3, 3, 3})},
        {"literal cut at the grid's end", Bytes({0x04, 1, 2, 3, 4}), 3, 1, Bytes({1, 2, 3})},
    };
    // Decoding stops once the grid is full. In the case with more commands than needed, the bytes
    // after 82 01 are not acted on, not even the final 35, which would otherwise be an invalid
    // command.
    for (const auto& c : cases) {
        std::vector<std::uint8_t> out;
        EXPECT_EQ(Decode(1, c.stream, c.width, c.height, out), 0) << c.name;
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST(DecodePictureTest, LongCountsFillWholeRuns) {
    // In a long fill the value comes before the count bytes: 9F 33 FF repeats 33 for 0xFFF = 4095
    // bytes. A skip has no value, so D1 2C passes over 0x12C = 300.
    const struct {
        std::vector<std::uint8_t> stream;
        std::size_t size;
        std::uint8_t value;
    } cases[] = {
        {Bytes({0x9F, 0x33, 0xFF}), 4095, 0x33},
        {Bytes({0xA0, 0x11, 0x01, 0x00}), 256, 0x11},
        {Bytes({0xD1, 0x2C}), 300, 0x00},
        {Bytes({0xE0, 0x01, 0x00}), 256, 0x00},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> out;
        Decode(1, c.stream, static_cast<int>(c.size), 1, out);
        EXPECT_EQ(out, std::vector<std::uint8_t>(c.size, c.value));
    }
    // The largest literal, 2F FF FF, copies 1 048 575 bytes.
    std::vector<std::uint8_t> literal(0xFFFFF);
    // The pattern runs through all 256 byte values before repeating, so a lost or shifted byte
    // shows up in the comparison.
    for (std::size_t i = 0; i < literal.size(); ++i) literal[i] = static_cast<std::uint8_t>(i * 7);
    demo::RunWriter writer;
    writer.Literal(literal, 2);
    // Makes sure the writer chose the longest literal head, or the decode below would exercise
    // another command.
    ASSERT_EQ(writer.bytes()[0], 0x2F);
    std::vector<std::uint8_t> out;
    Decode(1, writer.bytes(), 0xFFFFF, 1, out);
    EXPECT_EQ(out, literal);
}

TEST(DecodePictureTest, OwnPaletteFollowsThePixels) {
    std::vector<std::uint8_t> out;
    // The palette is run-coded like the pixels: 04 copies the four pixels of the 2 × 2 grid, then
    // 06 copies six palette bytes, giving 4 + 6 = 10 bytes of output.
    const auto stream = Bytes({0x04, 0x01, 0x02, 0x03, 0x04, 0x06, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF});
    for (const std::uint8_t version : std::initializer_list<std::uint8_t>{3, 4, 200, 255}) {
        EXPECT_EQ(Decode(version, stream, 2, 2, out, 6), 6) << int(version);
        EXPECT_EQ(out, Bytes({1, 2, 3, 4, 0, 0, 0, 0xFF, 0xFF, 0xFF})) << int(version);
    }
}

TEST(DecodePictureTest, RawVersionsCopyTheData) {
    // The same vector serves each call, so the decoder has to replace old contents, including a
    // longer earlier result.
    std::vector<std::uint8_t> out;
    EXPECT_EQ(Decode(0, Bytes({1, 2, 3, 4, 5}), 2, 2, out), 0);
    EXPECT_EQ(out, Bytes({1, 2, 3, 4, 5})) << "raw output is dataLength - header, whatever the grid";
    EXPECT_EQ(Decode(2, Bytes({1, 2, 3, 4, 9, 8, 7}), 2, 2, out, 3), 3);
    EXPECT_EQ(out, Bytes({1, 2, 3, 4, 9, 8, 7}));
    EXPECT_EQ(Decode(2, Bytes({1, 2, 3, 4}), 2, 2, out, 0), 0);
    // Short raw data is completed with zeros, the palette bytes kept last.
    EXPECT_EQ(Decode(0, Bytes({1, 2}), 2, 2, out), 0);
    EXPECT_EQ(out, Bytes({1, 2, 0, 0}));
    // Three of the four bytes belong to the palette, which leaves one pixel. Zeros complete the
    // grid, so the palette still starts at width × height = 4.
    EXPECT_EQ(Decode(2, Bytes({1, 9, 8, 7}), 2, 2, out, 3), 3);
    EXPECT_EQ(out, Bytes({1, 0, 0, 0, 9, 8, 7}));
}

TEST(DecodePictureTest, RecordsThatCannotBeDecoded) {
    const auto rle = demo::MakeRecordFromStream(1, Bytes({0x81, 1}));
    const auto longHeader = demo::MakeRecordFromStream(3, Bytes({0x81, 1}));
    // In several cases dataLength is smaller than the record, so the refusal must rest on the
    // length stated in the picture information. The extreme values guard the size arithmetic:
    // 0x7FFFFFFF squared does not fit 32 bits, and 0xFFFFFFFF turns into -1 as a signed 32-bit
    // number.
    const struct {
        const char* name;
        std::vector<std::uint8_t> record;
        std::uint32_t dataLength;
        int width, height;
    } cases[] = {
        {"dataLength 16", rle, 16, 1, 1},
        {"dataLength 0", rle, 0, 1, 1},
        {"width 0", rle, static_cast<std::uint32_t>(rle.size()), 0, 1},
        {"negative height", rle, static_cast<std::uint32_t>(rle.size()), 1, -5},
        {"long header in 17 bytes", longHeader, 17, 1, 1},
        {"long header in 19 bytes", longHeader, 19, 1, 1},
        {"palette length FF FF FF FF", demo::MakeRecordFromStream(3, Bytes({0x81, 1}), 0xFFFFFFFFu),
         static_cast<std::uint32_t>(longHeader.size()), 1, 1},
        {"raw palette longer than the data", demo::MakeRecordFromStream(2, Bytes({1, 2}), 3), 22, 1, 1},
        {"huge grid", rle, static_cast<std::uint32_t>(rle.size()), 0x7FFFFFFF, 0x7FFFFFFF},
        {"huge palette", demo::MakeRecordFromStream(3, Bytes({0x81, 1}), 0x7FFFFFF0u),
         static_cast<std::uint32_t>(longHeader.size()), 1, 1},
    };
    for (const auto& c : cases) {
        PictureInfo info = demo::MakeInfo(0, c.width, c.height);
        info.dataLength = c.dataLength;
        // Starts non-empty, so an empty vector afterwards proves that a refusal clears old pixels.
        std::vector<std::uint8_t> out = {7};
        EXPECT_EQ(DecodePicture(info, c.record, out), kNotDecodable) << c.name;
        EXPECT_TRUE(out.empty()) << c.name;
    }
}

TEST(DecodePictureTest, InvalidOrTruncatedCommandsFailAtTheirOffset) {
    // Offsets count from the start of the stream, not of the record, and point at the command byte
    // rather than at the missing one: in 81 01 10 the count byte would be at 3, but the error says
    // 2.
    const struct {
        const char* name;
        std::vector<std::uint8_t> stream;
        const char* error;
    } cases[] = {
        {"invalid first byte", Bytes({0x30}), "解码错误:偏移[0]"},
        {"invalid after four bytes", Bytes({0x03, 1, 2, 3, 0x7F}), "解码错误:偏移[4]"},
        {"0xB0", Bytes({0x81, 1, 0xB0}), "解码错误:偏移[2]"},
        {"0xF5", Bytes({0xF5}), "解码错误:偏移[0]"},
        {"literal head missing its count byte", Bytes({0x81, 1, 0x10}), "解码错误:偏移[2]"},
        {"three-byte literal head cut", Bytes({0x20, 0x00}), "解码错误:偏移[0]"},
        {"fill missing its value", Bytes({0x83}), "解码错误:偏移[0]"},
        {"fill missing a count byte", Bytes({0x90, 0x05}), "解码错误:偏移[0]"},
        {"long fill missing a count byte", Bytes({0xA0, 0x05, 0x00}), "解码错误:偏移[0]"},
        {"skip missing its count byte", Bytes({0xD0}), "解码错误:偏移[0]"},
        {"long skip cut", Bytes({0xE0, 0x01}), "解码错误:偏移[0]"},
        {"literal bytes past the record", Bytes({0x81, 1, 0x05, 1, 2}), "解码错误:偏移[2]"},
        {"huge literal past the record", Bytes({0x2F, 0xFF, 0xFF, 1}), "解码错误:偏移[0]"},
    };
    // A 64 × 64 grid needs 4096 bytes, more than the commands before each fault produce. A smaller
    // grid could fill up first and end decoding before the bad command is reached.
    for (const auto& c : cases) EXPECT_EQ(DecodeError(1, c.stream, 64, 64), c.error) << c.name;
}

}  // namespace
}  // namespace kavelo
