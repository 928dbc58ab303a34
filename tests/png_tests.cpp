/*
 * Encodes small pictures and frame lists to PNG and APNG bytes, reads them back with libpng, Qt
 * and a chunk reader, and compares size, indices, palette, transparency and frame data with the
 * input. Indices and Colours make that input from plain formulas, so a failure repeats exactly;
 * Table gives the palette the file should hold. Faulty input has to end in an ExportError. Frame
 * delays are checked against a brute-force search, and packed sprite sheets by comparing
 * rectangles in pairs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "export_error.h"
#include "export_readers.h"
#include "png_writer.h"
#include "png_readers.h"
#include "sprite_sheet.h"
#include "test_support.h"

namespace kavelo {
namespace {

// The channels wrap at 256: entry 40 has red 280 - 256 = 24, green 215 and blue 121. Green alone
// makes the first 256 entries differ, so a shifted table shows. From entry 256 on the colours
// repeat.
Palette Colours(std::size_t count) {
    Palette palette(count);
    for (std::size_t i = 0; i < count; ++i)
        palette[i] = PaletteEntry(static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(255 - i % 256),
                                  static_cast<std::uint8_t>(i * 3 + 1));
    return palette;
}

// The 256 colours every file carries: the palette's first 256, black after.
Palette Table(const Palette& palette) {
    Palette table(256, 0);
    // The smaller size is the bound, as neither vector may be read past its end: 300 colours stop
    // at 256, 16 stop at 16.
    for (std::size_t i = 0; i < std::min<std::size_t>(256, palette.size()); ++i) table[i] = palette[i];
    return table;
}

// As 37 % 7 is 2, one pixel in seven is forced to index 0; the rest climb by 11 modulo 256. With
// seed 5 the first three pixels are 5, 0 and 27: pixel 1 gives 37 + 5 = 42, a multiple of 7.
std::vector<std::uint8_t> Indices(int width, int height, int seed) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>((i * 37 + seed) % 7 == 0 ? 0 : i * 11 + seed);
    return pixels;
}

TEST(PngTest, LibpngAndQtReadBackIndicesPaletteAndTransparency) {
    struct Case {
        const char* name;
        int width, height;
        std::size_t colours;
    };
    // 300 colours are more than a PNG palette can hold and have to be cut to 256, while 0 colours
    // still have to give a full table.
    const Case cases[] = {
        {"1x1", 1, 1, 2},       {"odd width", 5, 3, 256}, {"one row", 7, 1, 16},
        {"one column", 1, 9, 300}, {"no palette", 3, 4, 0}, {"wide", 301, 2, 40},
        // Large pictures take another compressor than sprites do.
        {"background", 640, 480, 256}, {"tall", 3, 40000, 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> stored = Indices(c.width, c.height, c.width);
        const Palette palette = Colours(c.colours);
        const auto bytes = EncodePng(PixelView{c.width, c.height, stored}, palette);
        const test::PngRead png = test::ReadPngWithLibpng(bytes);
        ASSERT_TRUE(png.ok) << png.problem;
        EXPECT_EQ(png.width, static_cast<std::uint32_t>(c.width));
        EXPECT_EQ(png.height, static_cast<std::uint32_t>(c.height));
        EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
        EXPECT_EQ(png.bitDepth, 8);
        EXPECT_EQ(png.interlace, PNG_INTERLACE_NONE);
        EXPECT_EQ(png.colours, Table(palette));
        // One alpha value covers index 0 alone; PNG treats the palette entries beyond the list as
        // opaque.
        EXPECT_EQ(png.alphas, std::vector<std::uint8_t>{0});
        // PNG begins with the top row, so the decoded pixels are compared with the rearranged
        // rows, not with the stored ones. Pictures one row high cannot show a wrong order, the
        // taller ones can.
        const auto topFirst = test::TopRowFirst(stored, c.width, c.height);
        EXPECT_EQ(png.pixels, topFirst);
        EXPECT_EQ(test::QtShowsIndices(test::ReadWithQt(bytes), c.width, c.height, topFirst, Table(palette)), "");
    }
}

TEST(PngTest, RefusesPicturesWithoutPixels) {
    // Three pixels are one short of 2 × 2 but more than 0 × 1 needs, so the first call is refused
    // for its zero width.
    const std::vector<std::uint8_t> few = {1, 2, 3};
    EXPECT_THROW(EncodePng(PixelView{0, 1, few}, {}), ExportError);
    EXPECT_THROW(EncodePng(PixelView{2, 2, few}, {}), ExportError);
    test::TempDir dir;
    EXPECT_THROW(WritePng((dir.path() / "none").string(), PixelView{2, 2, few}, {}), ExportError);
    // A refused picture leaves no file behind, not even an empty one.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    try {
        // This picture is accepted, with two pixels to spare, and opening fails because the folder
        // "no" does not exist. The path has no extension, yet the message names x.png: WritePng
        // adds it.
        WritePng((dir.path() / "no" / "x").string(), PixelView{1, 1, few}, {});
        ADD_FAILURE() << "no error";
    } catch (const ExportError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "打开文件[" + (dir.path() / "no" / "x.png").string() + "]失败: No such file or directory");
    }
}

TEST(ApngTest, FramesReadBackThroughTheChunkDefinitions) {
    // A 6 × 5 canvas: frame 0 covers it, the others lie inside at their places.
    const auto canvas = Indices(6, 5, 1), small = Indices(3, 2, 2), dot = Indices(1, 1, 3), odd = Indices(5, 3, 4);
    // The places test the borders: the 3 × 2 frame at (3, 3) ends exactly at the corner (6, 5),
    // the single pixel sits in the last column, and the 5 × 3 frame at (1, 1) touches the right
    // edge. The delays include 0 and the largest 16-bit numerator.
    const std::vector<ApngFrame> frames = {{0, 0, PixelView{6, 5, canvas}, {1, 5}},
                                           {3, 3, PixelView{3, 2, small}, {7, 8000}},
                                           {5, 0, PixelView{1, 1, dot}, {0, 1}},
                                           {1, 1, PixelView{5, 3, odd}, {65535, 1}}};
    const Palette palette = Colours(200);
    const auto bytes = EncodeApng(6, 5, frames, palette);
    const test::ApngRead apng = test::ReadApngFrames(bytes);
    ASSERT_TRUE(apng.ok) << apng.problem;
    EXPECT_EQ(apng.frameCount, 4u);
    EXPECT_EQ(apng.plays, 0u);  // for ever
    EXPECT_TRUE(apng.defaultImageIsFrame0);
    // The loop indexes both lists with k, so their sizes must agree before it starts.
    ASSERT_EQ(apng.frames.size(), frames.size());
    for (std::size_t k = 0; k < frames.size(); ++k) {
        SCOPED_TRACE(k);
        const auto& read = apng.frames[k];
        const auto& frame = frames[k];
        EXPECT_EQ(read.x, static_cast<std::uint32_t>(frame.left));
        EXPECT_EQ(read.y, static_cast<std::uint32_t>(frame.top));
        EXPECT_EQ(read.width, static_cast<std::uint32_t>(frame.picture.width));
        EXPECT_EQ(read.height, static_cast<std::uint32_t>(frame.picture.height));
        EXPECT_EQ(read.delayNumerator, frame.delay.numerator);
        EXPECT_EQ(read.delayDenominator, frame.delay.denominator);
        EXPECT_EQ(read.dispose, 1);  // to transparent: nothing of it is left for the next
        EXPECT_EQ(read.blend, 0);    // replaces: index 0 clears what lies beneath
        EXPECT_EQ(read.image.colours, Table(palette));
        EXPECT_EQ(read.image.alphas, std::vector<std::uint8_t>{0});
        const std::vector<std::uint8_t> stored(frame.picture.pixels.begin(), frame.picture.pixels.end());
        EXPECT_EQ(read.image.pixels, test::TopRowFirst(stored, frame.picture.width, frame.picture.height));
    }
    // Viewers without APNG support show frame 0.
    const test::PngRead plain = test::ReadPngWithLibpng(bytes);
    ASSERT_TRUE(plain.ok) << plain.problem;
    EXPECT_EQ(plain.pixels, test::TopRowFirst(canvas, 6, 5));
    EXPECT_EQ(test::QtShowsIndices(test::ReadWithQt(bytes), 6, 5, plain.pixels, Table(palette)), "");
}

TEST(ApngTest, RefusesFramesOutsideTheCanvasOrAFirstFrameThatDoesNotCoverIt) {
    const auto whole = Indices(4, 4, 1), part = Indices(2, 2, 1);
    const PixelView full{4, 4, whole}, small{2, 2, part};
    // The second entry starts with a 2 × 2 frame on a 4 × 4 canvas. The next two start with a
    // valid full frame, so the refusal is due to the second one: it reaches 3 + 2 = 5, or begins
    // at -1.
    const std::vector<std::vector<ApngFrame>> bad = {
        {},
        {{0, 0, small, {}}},
        {{0, 0, full, {}}, {3, 0, small, {}}},
        {{0, 0, full, {}}, {-1, 0, small, {}}},
        {{0, 0, full, {}}, {0, 2, PixelView{2, 3, part}, {}}},  // too few pixels
    };
    for (std::size_t k = 0; k < bad.size(); ++k) EXPECT_THROW(EncodeApng(4, 4, bad[k], {}), ExportError) << k;
}

// The closest fraction with 16-bit terms, by trying every denominator.
double BestError(double value) {
    double best = value;  // 0 / 1
    for (std::uint32_t q = 1; q <= 65535; ++q) {
        // For a given q the nearest numerator is value * q rounded, and the cap holds it within 16
        // bits. For 1/3, q = 2 gives 1/2 with an error of 1/6, and q = 3 gives 1/3 itself.
        const double p = std::min(65535.0, std::round(value * q));
        best = std::min(best, std::abs(value - p / q));
    }
    return best;
}

TEST(ApngTest, DelaysAreExactFractionsOrTheClosestOnes) {
    struct Case {
        std::uint64_t numerator, denominator;
        FrameDelay expected;
    };
    const Case exact[] = {
        {2 * 400, 4 * 1000, {1, 5}},     // repeat 2 of a 400 ms cycle over 4 frames
        {1000, 3 * 1000, {1, 3}},        // 333.3… ms, not 330
        {7, 8 * 1000, {7, 8000}},
        {0, 1000, {0, 1}},
        {65535, 1, {65535, 1}},
        {65535ull * 2000000, 1000, {65535, 1}},  // longer than fcTL can say: the longest
    };
    // The terms are compared one by one, so an equal value is not enough: 800/4000 has to come
    // back as 1/5 and 0/1000 as 0/1.
    for (const auto& c : exact) {
        const FrameDelay delay = DelayFraction(c.numerator, c.denominator);
        EXPECT_EQ(delay.numerator, c.expected.numerator) << c.numerator << "/" << c.denominator;
        EXPECT_EQ(delay.denominator, c.expected.denominator) << c.numerator << "/" << c.denominator;
    }
    // None of these fits 16-bit terms, even reduced. For 65534999/1000000 the numerator is the
    // tighter limit: 13107/200 = 65.535 misses the value by 0.000001.
    const std::pair<std::uint64_t, std::uint64_t> inexact[] = {
        {1, 700010}, {333333, 1000000}, {123457, 99991 * 1000ull}, {2147483647ull * 3, 7 * 1000ull}, {65534999, 1000000}};
    for (const auto& [n, d] : inexact) {
        const FrameDelay delay = DelayFraction(n, d);
        ASSERT_GT(delay.denominator, 0);
        const double value = static_cast<double>(n) / static_cast<double>(d);
        // Errors are compared instead of terms, since two fractions may be equally close. Both
        // sides subtract from the same double, so the tolerance can stay tiny even for large
        // values.
        EXPECT_NEAR(std::abs(value - static_cast<double>(delay.numerator) / delay.denominator), BestError(value), 1e-12)
            << n << "/" << d;
    }
}

AnimationRun RunOf(int width, int height, int x, int y) {
    AnimationRun run;
    run.image.info.width = width;
    run.image.info.height = height;
    run.image.info.offsetX = x;
    run.image.info.offsetY = y;
    run.image.pixels = Indices(width, height, x);
    run.repeat = 1;
    return run;
}

TEST(SpriteSheetTest, PacksEveryRunWithoutOverlap) {
    const std::vector<std::vector<AnimationRun>> cases = {
        {RunOf(1, 1, 0, 0)},
        {RunOf(32, 48, 0, 0), RunOf(32, 48, 3, 0), RunOf(30, 50, 0, 2), RunOf(1, 1, 0, 0)},
        {RunOf(200, 3, 0, 0), RunOf(3, 200, 0, 0), RunOf(5, 5, 0, 0), RunOf(7, 1, 0, 0), RunOf(1, 7, 0, 0)},
    };
    for (std::size_t c = 0; c < cases.size(); ++c) {
        const auto& runs = cases[c];
        const SheetLayout layout = PackSheet(runs);
        // places[i] belongs to runs[i], so the layout has to keep the order of the input.
        ASSERT_EQ(layout.places.size(), runs.size()) << c;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const auto& a = runs[i].image.info;
            const auto& p = layout.places[i];
            EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x + a.width <= layout.width && p.y + a.height <= layout.height) << c;
            // Starting at i + 1 visits a pair once and spares a picture the comparison with
            // itself, which would fail.
            for (std::size_t j = i + 1; j < runs.size(); ++j) {
                const auto& b = runs[j].image.info;
                const auto& q = layout.places[j];
                // Two rectangles are apart when one ends before the other begins on either axis.
                // Ends are exclusive, so touching is fine: a picture 32 wide at x 0 and a
                // neighbour at x 32 do not overlap.
                const bool apart = p.x + a.width <= q.x || q.x + b.width <= p.x || p.y + a.height <= q.y ||
                                   q.y + b.height <= p.y;
                EXPECT_TRUE(apart) << c << ": " << i << " and " << j;
            }
        }
    }
}

}  // namespace
}  // namespace kavelo
