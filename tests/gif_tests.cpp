/*
 * Checks the LZW encoder and the GIF writers, partly against bytes worked out by hand and partly
 * by reading the results back with independent decoders. Test pictures are written top row first,
 * turned into the bottom-first order the encoder takes, and encoded into bare image data: the
 * minimum code size, the sub-blocks and a terminator. The GIF writers then wrap that data,
 * together with a frame's place and flags and a palette, into a file in a temporary folder. The
 * decoders give pixels top row first, so their output is compared with the picture as first
 * written.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "export_error.h"
#include "export_readers.h"
#include "gif.h"
#include "lzw.h"
#include "test_support.h"

namespace kavelo {
namespace {

using test::Bytes;

// A sequence in which no two neighbours repeat a pair, so that every pixel
// after the first adds a dictionary code: n + 1 pixels give exactly n codes.
std::vector<std::uint8_t> DistinctPairs(std::size_t count) {
    // For a = 0 the sequence runs 0, 0 1, 0 2, 0 3 and so on, giving the pairs 00, 01, 10, 02, 20,
    // 03. As no pair returns, the encoder never finds a string longer than one pixel in its
    // dictionary.
    std::vector<std::uint8_t> out;
    for (int a = 0; a < 256 && out.size() < count; ++a) {
        out.push_back(static_cast<std::uint8_t>(a));
        for (int b = a + 1; b < 256; ++b) {
            out.push_back(static_cast<std::uint8_t>(a));
            out.push_back(static_cast<std::uint8_t>(b));
        }
    }
    // The count is tested only between rounds of the outer loop, so a round can overshoot and the
    // surplus is cut here. The pairs last for 65,536 pixels; a greater count would be filled up
    // with zeros, and pairs would repeat.
    out.resize(count);
    return out;
}

// A picture given top row first, stored bottom row first as the writers take it.
std::vector<std::uint8_t> Stored(const std::vector<std::uint8_t>& topFirst, int width, int height) {
    // Reversing the order of the rows is its own inverse, so the helper that turns stored pixels
    // top row first also does the opposite.
    return test::TopRowFirst(topFirst, width, height);
}

std::vector<std::uint8_t> Encode(int width, int height, const std::vector<std::uint8_t>& pixels) {
    std::vector<std::uint8_t> out;
    EncodeLzw(width, height, pixels, out);
    return out;
}

Palette Colours(std::size_t count) {
    // The arguments of PaletteEntry run blue, green, red. Blue is i * 5 cut to 8 bits, so entry 52
    // has 260 - 256 = 4, and red stays between 1 and 200. No entry is black, so one lost and
    // filled with zeros would show. Counts above 256 are allowed, for the test of a palette that
    // is too long.
    Palette palette(count);
    for (std::size_t i = 0; i < count; ++i)
        palette[i] = PaletteEntry(static_cast<std::uint8_t>(i * 5), static_cast<std::uint8_t>(i),
                                  static_cast<std::uint8_t>(200 - i % 200));
    return palette;
}

// One picture in stored order, bottom row first, with the complete image data expected for it.
struct EncodeCase {
    const char* name;
    int width;
    int height;
    std::vector<std::uint8_t> stored;
    std::vector<std::uint8_t> expected;
};

TEST(LzwTest, KnownImageData) {
    // Codes are packed from the lowest bit upwards. In the 2x2 picture Clear, four pixels and End
    // make 6 × 9 = 54 bits, hence a sub-block of 7 bytes; without pixels 18 bits need 3. In the
    // 1x1 picture Clear (256) sets only bit 8, which is the 01 in the second byte.
    const std::vector<EncodeCase> cases = {
        // Clear, 0 and End in 9 bits each: one sub-block of 4 bytes.
        {"1x1", 1, 1, Bytes({0}), Bytes({0x08, 0x04, 0x00, 0x01, 0x04, 0x04, 0x00})},
        // Stored bottom row 01 02, top row 03 04: the image runs 03 04 01 02.
        {"2x2", 2, 2, Bytes({1, 2, 3, 4}), Bytes({0x08, 0x07, 0x00, 0x07, 0x10, 0x08, 0x20, 0x20, 0x20, 0x00})},
        // Without pixels: Clear and End only.
        {"0x0", 0, 0, {}, Bytes({0x08, 0x03, 0x00, 0x03, 0x02, 0x00})},
    };
    for (const auto& c : cases) EXPECT_EQ(Encode(c.width, c.height, c.stored), c.expected) << c.name;
}

// A picture with the facts about its code stream that the pixels alone would not reveal: where the
// dictionary was reset, at which code width, and how the stream ends.
struct StreamCase {
    const char* name;
    int width;
    int height;
    std::vector<std::uint8_t> topFirst;
    std::vector<int> clearWidths;  // the first Clear, then one per reset
    bool lastBlockFull;
    int decoderEndWidth;  // 0: not checked
};

std::vector<std::uint8_t> Noise(std::size_t count, int colours) {
    std::vector<std::uint8_t> out(count);
    // A fixed seed gives the same picture in every run, so the number of resets expected for it
    // can be written down.
    std::uint32_t state = 12345;
    for (auto& p : out) {
        // The unsigned product wraps at 32 bits, as this generator needs. Its low bits repeat
        // after a short period, so the colour is taken from the upper half.
        state = state * 1103515245u + 12345u;
        p = static_cast<std::uint8_t>((state >> 16) % static_cast<std::uint32_t>(colours));
    }
    return out;
}

std::vector<StreamCase> StreamCases() {
    // The first free code after Clear (256) and End (257) is 258, so 255 pixels add 254 codes and
    // the last is 257 + 254 = 511; 767 and 1,791 pixels reach 1,023 and 2,047 in the same way. The
    // one-colour picture is the opposite extreme: its strings grow by one pixel each, so 60,000
    // pixels take only 346 codes and no reset.
    return {
        // Last codes added: 511, 1 023, 2 047. The End code goes out at the
        // narrower width, and a decoder that has widened reads a 0 above it.
        {"last code 511", 15, 17, DistinctPairs(255), {9}, false, 10},
        {"last code 1023", 13, 59, DistinctPairs(767), {9}, false, 11},
        {"last code 2047", 9, 199, DistinctPairs(1791), {9}, false, 12},
        // 8 024 codes: two resets after code 4 094, each Clear at 12 bits,
        // and the End code completes the 44th full sub-block.
        {"two resets, full last block", 25, 321, DistinctPairs(8025), {9, 12, 12}, true, 10},
        {"one colour", 300, 200, std::vector<std::uint8_t>(60000, 7), {9}, false, 0},
        {"noise of 5 colours", 211, 97, Noise(211 * 97, 5), {9, 12}, false, 0},
        {"noise of 256 colours", 128, 128, Noise(128 * 128, 256), {9, 12, 12, 12, 12}, false, 0},
    };
}

// The image data of each picture is decoded code by code up to its End code,
// and the whole file by giflib; both must give back every pixel.
TEST(LzwTest, IndependentDecodersReadEveryPixel) {
    test::TempDir dir;
    for (const auto& c : StreamCases()) {
        SCOPED_TRACE(c.name);
        const auto stored = Stored(c.topFirst, c.width, c.height);
        const auto data = Encode(c.width, c.height, stored);

        const test::LzwRead lzw = test::DecodeImageData(data);
        ASSERT_TRUE(lzw.ok) << lzw.problem;
        EXPECT_EQ(lzw.minimumCodeSize, 8);
        EXPECT_TRUE(lzw.endRead);
        EXPECT_EQ(lzw.pixels, c.topFirst);
        EXPECT_EQ(lzw.clearWidths, c.clearWidths);
        EXPECT_LT(lzw.bitsAfterEnd, 8u) << "only the fill of the last byte follows the End code";
        // Written as k + 1 < size because size - 1 would wrap to a huge number for an empty list,
        // which is ruled out only on the next line.
        for (std::size_t k = 0; k + 1 < lzw.subBlockLengths.size(); ++k) EXPECT_EQ(lzw.subBlockLengths[k], 255);
        ASSERT_FALSE(lzw.subBlockLengths.empty());
        EXPECT_EQ(lzw.subBlockLengths.back() == 255, c.lastBlockFull);
        if (c.lastBlockFull) {
            EXPECT_EQ(lzw.bitsAfterEnd, 0u);
        }
        if (c.decoderEndWidth != 0) {
            EXPECT_EQ(lzw.endWidth, c.decoderEndWidth);
        }

        const std::string name = (dir.path() / "stream.gif").string();
        // The same encoded data now goes into a complete file, so giflib judges both the stream
        // and the wrapping. The palette has 256 colours, enough for every index in the pictures.
        WriteGifPicture(name, data, GifFrame{0, 0, c.width, c.height, 0, 0, kGifFrameFlags}, Colours(256), 0);
        const test::GifRead gif = test::ReadGifWithGiflib(test::ReadBytes(name));
        ASSERT_TRUE(gif.ok);
        ASSERT_EQ(gif.frames.size(), 1u);
        EXPECT_EQ(gif.frames[0].pixels, c.topFirst);
    }
}

TEST(LzwTest, FullLastSubBlockIsFollowedByTheTerminatorOnly) {
    // This picture is chosen for its exact length. Each of the two full rounds takes 43,243 bits
    // with the Clear that ends it; the first Clear and the last 351 pixels with End add 9 and
    // 3,265. The sum is 89,760 bits, or 11,220 bytes, which is 44 × 255.
    const auto stored = Stored(DistinctPairs(8025), 25, 321);
    const auto data = Encode(25, 321, stored);
    // Minimum code size, 44 sub-blocks of 1 + 255 bytes, terminator: no
    // empty sub-block in between.
    ASSERT_EQ(data.size(), 1u + 44u * 256u + 1u);
    // Counted from the end: the terminator, 255 bytes of data and, before them, the length byte of
    // the last sub-block.
    EXPECT_EQ(data[data.size() - 257], 255);
    EXPECT_EQ(data.back(), 0);
}

TEST(LzwTest, AnEncoderGivesTheSameBytesWhateverItEncodedBefore) {
    const auto big = Stored(DistinctPairs(6000), 60, 100);
    const auto small = Stored(Noise(40 * 30, 9), 40, 30);
    LzwEncoder fresh;
    std::vector<std::uint8_t> expected;
    fresh.Encode(40, 30, small, expected);

    LzwEncoder reused;
    std::vector<std::uint8_t> out;
    reused.Encode(60, 100, big, out);  // leaves codes of a second table round behind
    // The buffer still holds the data of the big picture, so equality also requires Encode to
    // replace its content and not to append.
    reused.Encode(40, 30, small, out);
    EXPECT_EQ(out, expected);
    reused.Encode(40, 30, small, out);
    EXPECT_EQ(out, expected);
}

TEST(LzwTest, RefusesABufferShorterThanThePicture) {
    std::vector<std::uint8_t> out;
    // Three bytes are given for 4 × 4 = 16 pixels; the encoder has to refuse before it reads past
    // the end of the buffer.
    EXPECT_THROW(EncodeLzw(4, 4, Bytes({1, 2, 3}), out), ExportError);
}

TEST(GifTest, OnePixelFileLayout) {
    test::TempDir dir;
    const std::string name = (dir.path() / "one.gif").string();
    const Palette palette = {PaletteEntry(0x30, 0x20, 0x10), PaletteEntry(0x33, 0x22, 0x11)};
    WriteGifPicture(name, Encode(1, 1, Bytes({0})), GifFrame{0, 0, 1, 1, 0, 0, kGifFrameFlags}, palette, 0);

    const auto bytes = test::ReadBytes(name);
    // The head takes 835 bytes: 13 for signature and screen, 768 for the colour table, 19 for the
    // loop extension and 35 for the comment. The frame adds 8 for its control block, 10 for its
    // descriptor and 7 of image data, and the trailer is 1.
    ASSERT_EQ(bytes.size(), 861u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
    // Screen size 1 × 1 in little-endian words, then the flags 0xF7 for a global table of 256
    // colours. The table is stored red, green, blue, so PaletteEntry(0x30, 0x20, 0x10) appears as
    // 10 20 30.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 6, bytes.begin() + 19),
              Bytes({1, 0, 1, 0, 0xF7, 0, 0, 0x10, 0x20, 0x30, 0x11, 0x22, 0x33}));
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 781, bytes.begin() + 784), Bytes({0x21, 0xFF, 0x0B}));
    EXPECT_EQ(std::string(bytes.begin() + 784, bytes.begin() + 795), "NETSCAPE2.0");
    // A sub-block of 3 bytes with loop count 0, which means without end, then its terminator. 21
    // FE opens the comment, whose length 0x1F is the 31 characters checked further down.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 795, bytes.begin() + 803),
              Bytes({0x03, 0x01, 0x00, 0x00, 0x00, 0x21, 0xFE, 0x1F}));
    EXPECT_EQ(bytes[834], 0x00);
    // The flags byte 09 combines disposal 2, shifted left by two bits, with the transparency bit;
    // the transparent index is 0.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 835, bytes.end()),
              Bytes({0x21, 0xF9, 0x04, 0x09, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0,  //
                     0x08, 0x04, 0x00, 0x01, 0x04, 0x04, 0x00, 0x3B}));

    const test::GifRead gif = test::ReadGifWithGiflib(bytes);
    ASSERT_TRUE(gif.ok);
    EXPECT_EQ(gif.loopCount, 0);
    ASSERT_EQ(gif.comments.size(), 1u);
    EXPECT_EQ(gif.comments[0].size(), 31u);
    EXPECT_NE(gif.comments[0].find("Kavelo"), std::string::npos);
    ASSERT_EQ(gif.colours.size(), 256u);
    EXPECT_EQ(gif.colours[1], palette[1]);
    // The file's table has 256 entries whatever the palette's length; those beyond the two given
    // are black.
    for (std::size_t i = 2; i < 256; ++i) EXPECT_EQ(gif.colours[i], 0u) << "colour " << i;
    ASSERT_EQ(gif.frames.size(), 1u);
    EXPECT_EQ(gif.frames[0].disposal, 2);
    EXPECT_EQ(gif.frames[0].transparent, 0);
    EXPECT_FALSE(gif.frames[0].userInput);
}

TEST(GifTest, AnimationFramesKeepTheirPlacesOnTheLargestScreen) {
    test::TempDir dir;
    const std::string name = (dir.path() / "anim.gif").string();
    struct Source {
        int width, height;
        std::vector<std::uint8_t> topFirst;
    };
    // The pictures differ in size and content, so a frame paired with the wrong image would be
    // noticed.
    const std::vector<Source> sources = {{3, 2, Bytes({1, 2, 3, 4, 5, 6})},
                                         {2, 4, Bytes({9, 9, 8, 8, 7, 7, 6, 6})},
                                         {1, 1, Bytes({200})},
                                         {2, 2, Bytes({1, 1, 1, 1})}};
    std::vector<std::vector<std::uint8_t>> images;
    for (const auto& s : sources) images.push_back(Encode(s.width, s.height, Stored(s.topFirst, s.width, s.height)));
    // Three frames for four images: the shorter list decides.
    const std::vector<GifFrame> frames = {{5, 1, 3, 2, 20, 0, kGifFrameFlags},
                                          {0, 7, 2, 4, 10, 0, kGifFrameFlags},
                                          {9, 0, 1, 1, 65536 + 10, 0, kGifFrameFlags}};
    const Palette palette = Colours(300);
    WriteGifAnimation(name, images, frames, palette, 0);

    const test::GifRead gif = test::ReadGifWithGiflib(test::ReadBytes(name));
    ASSERT_TRUE(gif.ok);
    // The screen reaches to the furthest right and bottom edges, which come from different frames:
    // 9 + 1 = 10 from the third and 7 + 4 = 11 from the second. The fourth image has no frame and
    // does not count.
    EXPECT_EQ(gif.screenWidth, 10);
    EXPECT_EQ(gif.screenHeight, 11);
    EXPECT_EQ(gif.loopCount, 0);
    ASSERT_EQ(gif.colours.size(), 256u);
    for (std::size_t i = 0; i < 256; ++i) EXPECT_EQ(gif.colours[i], palette[i]) << "colour " << i;
    ASSERT_EQ(gif.frames.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const auto& f = gif.frames[k];
        EXPECT_EQ(f.left, frames[k].left);
        EXPECT_EQ(f.top, frames[k].top);
        EXPECT_EQ(f.width, sources[k].width);
        EXPECT_EQ(f.height, sources[k].height);
        EXPECT_EQ(f.delay, frames[k].delay & 0xFFFF);
        EXPECT_EQ(f.transparent, 0);
        EXPECT_EQ(f.disposal, 2);
        EXPECT_FALSE(f.localTable);
        EXPECT_FALSE(f.interlaced);
        EXPECT_EQ(f.pixels, sources[k].topFirst);
    }
}

TEST(GifTest, PositionsAndScreenAboveSixteenBitsKeepTheirLowBits) {
    test::TempDir dir;
    const std::string name = (dir.path() / "far.gif").string();
    WriteGifAnimation(name, {Encode(1, 1, Bytes({3}))}, {{70000, 65537, 1, 1, 0, 0, kGifFrameFlags}}, {}, 0);
    const auto bytes = test::ReadBytes(name);
    // The screen is computed from the full position and cut afterwards: 70,000 + 1 leaves 4,465,
    // and 65,537 + 1 leaves 2. The frame's own position, behind the 835 bytes of the head, 8 of
    // control block and the separator, is cut to 4,464 and 1.
    EXPECT_EQ(test::Le16(bytes, 6), (70000u + 1u) & 0xFFFF);
    EXPECT_EQ(test::Le16(bytes, 8), 2u);
    EXPECT_EQ(test::Le16(bytes, 835 + 9), 70000u & 0xFFFF);
    EXPECT_EQ(test::Le16(bytes, 835 + 11), 1u);
}

TEST(GifTest, AnimationWithoutFramesIsTheHeadAndTrailer) {
    test::TempDir dir;
    const std::string name = (dir.path() / "none.gif").string();
    WriteGifAnimation(name, {}, {}, {}, 0);
    const auto bytes = test::ReadBytes(name);
    ASSERT_EQ(bytes.size(), kGifHeadSize + 1);
    EXPECT_EQ(bytes.back(), 0x3B);
}

TEST(GifTest, WriteFailuresNameTheFile) {
    test::TempDir dir;
    // A plain file stands where the path needs a folder, so opening fails whatever rights the user
    // has.
    test::WriteText(dir.path() / "file", "not a folder");
    const auto image = Encode(1, 1, Bytes({0}));
    const GifFrame frame{0, 0, 1, 1, 0, 0, kGifFrameFlags};
    const std::string blocked = (dir.path() / "file" / "KV0000012").string();
    try {
        WriteGifPicture(blocked + ".gif", image, frame, {}, 0);
        FAIL() << "no error";
    } catch (const ExportError& error) {
        EXPECT_EQ(std::string(error.what()), "打开文件[" + blocked + ".gif]失败: " + test::kFileAsFolderReason);
    }
    try {
        WriteGifAnimation(blocked + ".gif", {image}, {frame}, {}, 0);
        FAIL() << "no error";
    } catch (const ExportError& error) {
        EXPECT_EQ(std::string(error.what()), "打开文件[" + blocked + ".gif]失败: " + test::kFileAsFolderReason);
    }

    // On Linux this device can be opened, but every write to it fails for lack of space. It
    // reaches the error after a successful opening; where it does not exist, only this last part
    // is skipped.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const std::string full = (dir.path() / "full.gif").string();
    // The link gives the device an ordinary .gif name in the temporary folder, and the message is
    // expected to show that name, not the device.
    std::filesystem::create_symlink("/dev/full", full);
    try {
        WriteGifPicture(full, image, frame, {}, 0);
        FAIL() << "no error";
    } catch (const ExportError& error) {
        EXPECT_EQ(std::string(error.what()), "写入文件[" + full + "]失败: No space left on device");
    }
}

}  // namespace
}  // namespace kavelo
