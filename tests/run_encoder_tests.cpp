/*
 * Checks the run-length encoder from three sides: exact bytes for its commands, the header and
 * size of whole picture records, and a round trip through DecodePicture. Stream wraps
 * EncodeRunStream for the byte checks, while EncodePictureRecord takes a model record whose header
 * and version steer the result. Repeat and Alternating build the two extremes, input that shrinks
 * to a few bytes and input that cannot shrink. The last test ties the demo's writer to the same
 * encoder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "picture_decoder.h"
#include "run_encoder.h"
#include "run_writer.h"
#include "test_support.h"

namespace kavelo {
namespace {

using test::Bytes;

std::vector<std::uint8_t> Repeat(std::uint8_t value, std::size_t count) { return std::vector<std::uint8_t>(count, value); }
// Bytes that never repeat their neighbour: 1, 2, 1, 2, …
std::vector<std::uint8_t> Alternating(std::size_t count) {
    std::vector<std::uint8_t> out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>(1 + i % 2);
    return out;
}
// The first list is taken by value, so the caller's vector stays as it was.
std::vector<std::uint8_t> Join(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
std::vector<std::uint8_t> Stream(const std::vector<std::uint8_t>& pixels) {
    std::vector<std::uint8_t> out;
    EncodeRunStream(pixels, out);
    return out;
}

// Every command kind in every form, at the counts where the form changes,
// and the choices between them.
TEST(RunEncoderTest, WritesEachCommandInItsShortestForm) {
    // A count up to 15 sits in the low four bits of the first byte; up to 4095 eight more bits
    // follow, up to 1048575 sixteen. A fill puts its value between the first byte and the rest of
    // the count: 4096 is 0x1000, so A0, the value 9, then 10 00.
    const struct {
        const char* what;
        std::vector<std::uint8_t> pixels;
        std::vector<std::uint8_t> head;  // the stream's first bytes
        std::size_t size;                // the stream's whole length
    } cases[] = {
        {"nothing", {}, {}, 0},
        {"one byte", {5}, Bytes({0x01, 5}), 2},
        {"a single zero is a literal", {0}, Bytes({0x01, 0}), 2},
        {"two zeros skip", {0, 0}, Bytes({0xC2}), 1},
        {"two equal bytes stay literal", {7, 7}, Bytes({0x02, 7, 7}), 3},
        {"three fill", {7, 7, 7}, Bytes({0x83, 7}), 2},
        {"fill 15", Repeat(9, 15), Bytes({0x8F, 9}), 2},
        {"fill 16", Repeat(9, 16), Bytes({0x90, 9, 0x10}), 3},
        {"fill 4095", Repeat(9, 4095), Bytes({0x9F, 9, 0xFF}), 3},
        {"fill 4096", Repeat(9, 4096), Bytes({0xA0, 9, 0x10, 0x00}), 4},
        {"fill 1048575", Repeat(9, 0xFFFFF), Bytes({0xAF, 9, 0xFF, 0xFF}), 4},
        {"fill 1048576: a second command", Repeat(9, 0x100000), Bytes({0xAF, 9, 0xFF, 0xFF, 0x01, 9}), 6},
        {"skip 15", Repeat(0, 15), Bytes({0xCF}), 1},
        {"skip 16", Repeat(0, 16), Bytes({0xD0, 0x10}), 2},
        {"skip 4095", Repeat(0, 4095), Bytes({0xDF, 0xFF}), 2},
        {"skip 4096", Repeat(0, 4096), Bytes({0xE0, 0x10, 0x00}), 3},
        {"skip 1048576: a single zero left", Repeat(0, 0x100000), Bytes({0xEF, 0xFF, 0xFF, 0x01, 0}), 5},
        {"literal 15", Alternating(15), Bytes({0x0F, 1, 2}), 16},
        {"literal 16", Alternating(16), Bytes({0x10, 0x10, 1, 2}), 18},
        {"literal 4095", Alternating(4095), Bytes({0x1F, 0xFF, 1}), 4097},
        {"literal 4096", Alternating(4096), Bytes({0x20, 0x10, 0x00, 1}), 4099},
        {"literal 1048576", Alternating(0x100000), Bytes({0x2F, 0xFF, 0xFF, 1}), 0x100000 + 4},
        {"pairs inside a literal", Bytes({1, 2, 2, 3}), Bytes({0x04, 1, 2, 2, 3}), 5},
        {"literal, fill, literal", Bytes({1, 4, 4, 4, 2}), Bytes({0x01, 1, 0x83, 4, 0x01, 2}), 6},
        // Zeros that end the stream (a row's or the picture's end) are
        // skipped explicitly, never left to the reader's cleared buffer.
        {"zeros at the end", Bytes({5, 0, 0}), Bytes({0x01, 5, 0xC2}), 3},
        {"zeros across a row end", Bytes({1, 2, 0, 0, 0, 0, 3, 4}), Bytes({0x02, 1, 2, 0xC4, 0x02, 3, 4}), 7},
    };
    for (const auto& c : cases) {
        const auto stream = Stream(c.pixels);
        // The size covers what head leaves out. Literal 1048576 is 3 + 1048575 bytes and a second
        // command of 2, together 0x100000 + 4.
        EXPECT_EQ(stream.size(), c.size) << c.what;
        // The range below reads head.size() bytes, so a shorter stream has to stop the test first.
        ASSERT_GE(stream.size(), c.head.size()) << c.what;
        EXPECT_EQ(std::vector<std::uint8_t>(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(c.head.size())),
                  c.head)
            << c.what;
    }
}

// The stream is appended: a record's header before it stays.
TEST(RunEncoderTest, AppendsToWhatIsThere) {
    std::vector<std::uint8_t> out = Bytes({0xAA});
    EncodeRunStream(Bytes({3, 3, 3}), out);
    EXPECT_EQ(out, Bytes({0xAA, 0x83, 3}));
}

// A record like its model: header bytes kept, the palette length written,
// the version kept, or raw when the run-length stream would be longer.
TEST(RunEncoderTest, RecordsKeepTheirKindAndHeader) {
    // The bytes run from 0x40 to 0x53 without a repeat, so a header byte copied from the wrong
    // place shows.
    std::vector<std::uint8_t> model(20);
    for (std::size_t i = 0; i < model.size(); ++i) model[i] = static_cast<std::uint8_t>(0x40 + i);
    const auto flat = Repeat(6, 12);
    const auto noise = Alternating(12);
    const auto palette = Bytes({1, 2, 3, 4, 5, 6, 7});
    // Sizes are header, pixels and palette, with 16 header bytes below version 2 and 20 from there
    // on. Twelve equal bytes code to 2, twelve zeros to 1; the seven palette bytes have no runs
    // and take 8 coded, 7 raw. Where coding does not pay, the version drops by one to its raw
    // form: 1 to 0, 3 to 2.
    const struct {
        std::uint8_t version;
        std::vector<std::uint8_t> pixels;
        std::vector<std::uint8_t> palette;
        std::uint8_t expectedVersion;
        std::size_t expectedSize;
    } cases[] = {
        {0, flat, {}, 0, 16 + 12},
        {1, flat, {}, 1, 16 + 2},
        {1, noise, {}, 0, 16 + 12},  // 13 bytes coded against 12 raw
        {2, flat, palette, 2, 20 + 12 + 7},
        {3, flat, palette, 3, 20 + 2 + 8},
        {3, noise, {}, 2, 20 + 12},
        {7, flat, {}, 7, 20 + 2},
        {255, Repeat(0, 12), palette, 255, 20 + 1 + 8},
    };
    for (const auto& c : cases) {
        model[kVersionOffset] = c.version;
        const auto record = EncodePictureRecord(model, c.pixels, c.palette);
        // The cast makes the trace show a number, as a uint8_t would print as a character.
        SCOPED_TRACE(static_cast<int>(c.version));
        ASSERT_EQ(record.size(), c.expectedSize);
        EXPECT_EQ(record[kVersionOffset], c.expectedVersion);
        EXPECT_EQ(record[0], 0x40);
        EXPECT_EQ(record[1], 0x41);
        // The byte between these ranges is not compared with the model, because the version can
        // change.
        EXPECT_TRUE(std::equal(record.begin() + 3, record.begin() + 16, model.begin() + 3));
        if (c.expectedVersion >= 2) {
            std::uint32_t length = 0;
            std::memcpy(&length, record.data() + kPaletteLengthOffset, 4);
            // The field holds the length before coding: 7 for version 3 as well, though its coded
            // palette takes 8 bytes.
            EXPECT_EQ(length, c.palette.size());
        }
    }
    // A version 1 record has the 16-byte header without a palette length, so a palette is refused
    // instead of being dropped silently.
    model[kVersionOffset] = 1;
    EXPECT_THROW(EncodePictureRecord(model, flat, palette), std::invalid_argument);
}

// Pictures of many kinds through the encoder and back through the decoder:
// the same colour indices and palette bytes, never a record longer than
// the raw one.
TEST(RunEncoderTest, RoundTripsThroughTheDecoder) {
    // The fixed seed gives the same pictures on each run. The standard defines the numbers of
    // mt19937 but not those of its distributions, so plain remainders are used.
    std::mt19937 random(24);
    auto picture = [&](int kind, std::size_t size) {
        std::vector<std::uint8_t> pixels(size);
        for (std::size_t i = 0; i < size; ++i) {
            switch (kind) {
                case 0: pixels[i] = static_cast<std::uint8_t>(random()); break;                  // noise
                // Blocks of 37 zeros alternate with 74 bytes of i / 53, whose steps do not line up
                // with the blocks. The result starts with 53 zeros, as i / 53 is 0 up to 52, then
                // 53 ones, five twos and the next 37 zeros.
                case 1: pixels[i] = static_cast<std::uint8_t>(i / 37 % 3 == 0 ? 0 : i / 53); break;  // runs and skips
                // About two thirds are 9 and the rest 0 or 1, which gives short runs broken at
                // irregular places.
                case 2: pixels[i] = static_cast<std::uint8_t>(random() % 3 == 0 ? random() % 2 : 9); break;
                default: pixels[i] = 0;
            }
        }
        return pixels;
    };
    const std::pair<int, int> sizes[] = {{1, 1}, {3, 1}, {1, 17}, {64, 47}, {640, 480}, {4097, 3}};
    for (const int v : {0, 1, 2, 3, 4, 200}) {
        const auto version = static_cast<std::uint8_t>(v);
        for (int kind = 0; kind < 4; ++kind) {
            for (const auto& [w, h] : sizes) {
                const auto pixels = picture(kind, static_cast<std::size_t>(w) * h);
                // Versions below 2 have no palette. From 2 on, the sizes whose sums are 1120 and
                // 4100 get an empty one and the others 768 bytes, so both lengths are tried.
                const auto palette = version >= 2 ? picture(kind, (w + h) % 5 == 0 ? 0 : 768) : std::vector<std::uint8_t>{};
                std::vector<std::uint8_t> model(20);
                model[kVersionOffset] = version;
                const auto record = EncodePictureRecord(model, pixels, palette);
                PictureInfo info{};
                info.width = w;
                info.height = h;
                // The length counts the whole record, header included.
                info.dataLength = static_cast<std::uint32_t>(record.size());
                std::vector<std::uint8_t> decoded;
                SCOPED_TRACE(testing::Message() << "version " << int{version} << " kind " << kind << " " << w << "x" << h);
                // The decoder returns the palette's length in bytes, 0 without one, and puts those
                // bytes after the pixels in the same vector.
                ASSERT_EQ(DecodePicture(info, record, decoded), static_cast<std::int32_t>(palette.size()));
                EXPECT_EQ(decoded, Join(pixels, palette));
                // Noise meets this bound through the fallback to the raw version, since coding it
                // would add command bytes.
                const std::size_t raw = (version >= 2 ? 20 : 16) + pixels.size() + palette.size();
                EXPECT_LE(record.size(), raw);
            }
        }
    }
}

// The demo's writer is this encoder: the sample's bytes come from it.
TEST(RunEncoderTest, TheDemoWriterUsesIt) {
    // The input needs all three commands: a literal of 20 and a fill of 30, both past the short
    // form's 15, and a skip of 5.
    const auto pixels = Join(Join(Alternating(20), Repeat(0, 5)), Repeat(4, 30));
    EXPECT_EQ(demo::EncodeRuns(pixels), Stream(pixels));
}

}  // namespace
}  // namespace kavelo
