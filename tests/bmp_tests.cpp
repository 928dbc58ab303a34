/*
 * Exercises WriteBmp and BuildDibImage from the outside. Two helpers make predictable pixels and
 * colours, WriteBmp writes them into a temporary folder, and the file is read back as raw bytes.
 * The sized cases pass those bytes through a separate header parser, so a mistake in the writer is
 * not repeated in the check. The remaining tests cover the in-memory image against the file,
 * replacing an older file, and the errors for opening, writing and unusable sizes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bmp.h"
#include "export_error.h"
#include "export_readers.h"
#include "test_support.h"

namespace kavelo {
namespace {

// Neighbouring pixels differ, and since 7 is odd the values repeat only after 256 pixels, so a
// shifted or swapped row shows up in the comparison.
std::vector<std::uint8_t> Ramp(int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return pixels;
}

// Each channel follows its own rule, so swapped channels are noticed: entry 3 is 3, 9, 252. From
// entry 256 on, the narrowing to a byte starts the values again.
Palette Colours(std::size_t count) {
    Palette palette(count);
    for (std::size_t i = 0; i < count; ++i)
        palette[i] = PaletteEntry(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 3),
                                  static_cast<std::uint8_t>(255 - i % 256));
    return palette;
}

struct BmpCase {
    int width;
    int height;
    std::size_t paletteSize;
    // Spelled out for each case rather than computed in the test: 1078 bytes come before the
    // pixels (14 + 40 + 256 * 4), then the height times the width rounded up to a multiple of 4.
    std::size_t fileSize;
};

class BmpLayoutTest : public ::testing::TestWithParam<BmpCase> {};

// Every file is read back by an independent header parser and compared
// field by field, colour by colour and pixel by pixel.
TEST_P(BmpLayoutTest, ReadsBackExactly) {
    const BmpCase c = GetParam();
    test::TempDir dir;
    const auto pixels = Ramp(c.width, c.height);
    const Palette palette = Colours(c.paletteSize);
    const std::string base = (dir.path() / "picture").string();
    WriteBmp(base, PixelView{c.width, c.height, pixels}, palette);

    const auto bytes = test::ReadBytes(base + ".bmp");
    // Stops here on a wrong length, before the parser and the field checks add failures that only
    // follow from it.
    ASSERT_EQ(bytes.size(), c.fileSize);
    const test::BmpRead bmp = test::ReadBmp(bytes);
    ASSERT_TRUE(bmp.ok) << bmp.problem;
    EXPECT_EQ(bmp.fileSize, c.fileSize);
    EXPECT_EQ(bmp.pixelOffset, 1078u);
    EXPECT_EQ(bmp.headerSize, 40u);
    EXPECT_EQ(bmp.width, c.width);
    EXPECT_EQ(bmp.height, c.height);
    EXPECT_EQ(bmp.planes, 1);
    EXPECT_EQ(bmp.imageSize, c.fileSize - 1078);
    // The OR is zero only if all four fields are zero.
    EXPECT_EQ(bmp.xResolution | bmp.yResolution | bmp.coloursUsed | bmp.importantColours, 0u);
    EXPECT_TRUE(bmp.reservedBytesZero);
    EXPECT_TRUE(bmp.paddingZero);
    EXPECT_EQ(bmp.pixels, pixels) << "rows sheared or out of order";
    // Must be an ASSERT, because the loop below indexes 256 colours.
    ASSERT_EQ(bmp.colours.size(), 256u);
    for (std::size_t i = 0; i < 256; ++i)
        EXPECT_EQ(bmp.colours[i], i < palette.size() ? palette[i] : 0u) << "colour " << i;
}

INSTANTIATE_TEST_SUITE_P(Sizes, BmpLayoutTest,
                         ::testing::Values(BmpCase{1, 1, 2, 1082},     // row of 4: three fill bytes
                                           BmpCase{8, 3, 256, 1102},   // no fill bytes
                                           BmpCase{6, 5, 16, 1078 + 8 * 5},
                                           BmpCase{5, 2, 300, 1078 + 8 * 2},  // only 256 colours reach the table
                                           BmpCase{7, 4, 0, 1078 + 8 * 4},    // empty palette: all black
                                           BmpCase{33, 9, 1, 1078 + 36 * 9}));

TEST(BmpTest, DibImageHoldsTheFileAfterItsFileHeader) {
    test::TempDir dir;
    const auto pixels = Ramp(5, 3);
    const std::string base = (dir.path() / "p").string();
    WriteBmp(base, PixelView{5, 3, pixels}, Colours(20));
    const DibImage dib = BuildDibImage(PixelView{5, 3, pixels}, Colours(20));
    const auto file = test::ReadBytes(base + ".bmp");
    // The file header takes 14 bytes; from there on the file and the in-memory image must agree
    // byte for byte.
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + 14, file.end()), dib.bytes);
    // Five pixels are filled up to 8 bytes, and three such rows make the 24 bytes below.
    EXPECT_EQ(dib.rowSize, 8u);
    EXPECT_EQ(dib.rows().size(), 24u);
    // A table entry is four bytes with green second, so colour 3 has its green at byte 13, and
    // Colours gave it 3 * 3.
    EXPECT_EQ(dib.colourTable()[4 * 3 + 1], 9) << "green of colour 3";
}

TEST(BmpTest, ReplacesAnExistingLongerFile) {
    test::TempDir dir;
    const std::string base = (dir.path() / "again").string();
    // Longer than the new file, so a writer that did not cut the old one off would leave 5000
    // bytes instead of 1086.
    test::WriteText(base + ".bmp", std::string(5000, 'x'));
    const auto pixels = Ramp(2, 2);
    WriteBmp(base, PixelView{2, 2, pixels}, {});
    EXPECT_EQ(test::ReadBytes(base + ".bmp").size(), 1078u + 8u);
}

TEST(BmpTest, UnwritableFolderNamesTheFileAndTheReason) {
    test::TempDir dir;
    // A plain file stands where the path needs a folder, so opening fails whatever rights the user
    // running the test has.
    test::WriteText(dir.path() / "file", "not a folder");
    const std::string base = (dir.path() / "file" / "KV0000012").string();
    const auto pixels = Ramp(2, 2);
    try {
        WriteBmp(base, PixelView{2, 2, pixels}, {});
        FAIL() << "no error";
    } catch (const ExportError& error) {
        EXPECT_EQ(std::string(error.what()), "打开文件[" + base + ".bmp]失败: " + test::kFileAsFolderReason);
        EXPECT_EQ(error.code(), ExportMessage::OpenFailed);
        EXPECT_EQ(error.Text(Language::English), "Opening file [" + base + ".bmp] failed: " + test::kFileAsFolderReason);
    }
}

TEST(BmpTest, FailedWriteNamesTheFile) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    test::TempDir dir;
    const std::string base = (dir.path() / "full").string();
    // Opening the link succeeds and writing to the device fails with a full disk, which reaches
    // the write error rather than the open error.
    std::filesystem::create_symlink("/dev/full", base + ".bmp");
    const auto pixels = Ramp(4, 4);
    try {
        WriteBmp(base, PixelView{4, 4, pixels}, {});
        FAIL() << "no error";
    } catch (const ExportError& error) {
        EXPECT_EQ(std::string(error.what()), "写入文件[" + base + ".bmp]失败: No space left on device");
    }
}

TEST(BmpTest, RefusesPicturesWithoutTheirPixels) {
    test::TempDir dir;
    const std::string base = (dir.path() / "bad").string();
    const auto pixels = Ramp(4, 4);
    // Sixteen pixels are given: 4x5 would need 20, and the other two have a zero and a negative
    // side.
    for (const PixelView& view : {PixelView{4, 5, pixels}, PixelView{0, 4, pixels}, PixelView{4, -1, pixels}})
        EXPECT_THROW(WriteBmp(base, view, {}), ExportError) << view.width << "x" << view.height;
    // The refusal has to come before the file is opened, or an empty file would be left behind.
    EXPECT_FALSE(std::filesystem::exists(base + ".bmp"));
}

}  // namespace
}  // namespace kavelo
