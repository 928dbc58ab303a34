// Batch export on several threads gives the files of one thread, and the
// fast paths of the decoder and the LZW encoder give the bytes of plain
// implementations of the same rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "archive_error.h"
#include "archive_file.h"
#include "archive_reader.h"
#include "batch.h"
#include "catalogue.h"
#include "export_command.h"
#include "lzw.h"
#include "palette_files.h"
#include "picture_decoder.h"
#include "picture_writer.h"
#include "run_writer.h"
#include "sample_game.h"
#include "test_support.h"

namespace kavelo {
namespace {

// ---- The decoder against the rules, one byte at a time ----

struct Decoded {
    std::int32_t result = 0;
    // Empty after a successful decode. The test compares these texts first and looks at result
    // only when no error is expected.
    std::string error;
    std::vector<std::uint8_t> pixels;
};

// Run-length versions only: a zeroed grid, commands read one after the
// other, runs cut at the grid's end, a command whose bytes lie past the
// record failing at its offset.
Decoded DecodePlainly(const PictureInfo& info, const std::vector<std::uint8_t>& record) {
    Decoded d;
    // A record no longer than the short header holds no commands, so it gives kNotDecodable with
    // no error text and an empty grid. A short-header record whose stream was cut down to nothing
    // ends here.
    if (info.dataLength <= kShortHeaderSize) return {kNotDecodable, "", {}};
    const std::size_t header = record[kVersionOffset] >= 2 ? kLongHeaderSize : kShortHeaderSize;
    // The palette length is stored low byte first, so the loop starts from the highest byte: 27 00
    // 00 00 in hex becomes 0x27, or 39. With a short header the length stays 0.
    std::uint32_t palette = 0;
    if (header == kLongHeaderSize)
        for (int i = 3; i >= 0; --i) palette = palette << 8 | record[kPaletteLengthOffset + static_cast<std::size_t>(i)];
    // Palette bytes come out of the same commands as the pixels and follow them, so 10 x 4 pixels
    // with 39 palette bytes need a grid of 79. Cells that no command reaches keep this zero, also
    // when decoding fails.
    d.pixels.assign(static_cast<std::size_t>(info.width) * static_cast<std::size_t>(info.height) + palette, 0);
    d.result = static_cast<std::int32_t>(palette);
    std::size_t in = header;
    std::size_t out = 0;
    const std::size_t end = info.dataLength;
    // Reaching either end stops the loop without an error. Once the grid is full the remaining
    // bytes are not looked at, so an invalid command among them goes unreported.
    while (in < end && out < d.pixels.size()) {
        const std::size_t command = in;
        // The high four bits give the form: 0 to 2 copy bytes, 8 to A repeat one value, C to E
        // write zeros. The low two bits of that number tell how many count bytes follow; 3, B and
        // F would mean three and are refused, as are 4 to 7.
        const int kind = record[in] >> 4;
        const bool literal = kind <= 2, fill = kind >= 8 && kind <= 0xA, skip = kind >= 0xC && kind <= 0xE;
        if (!literal && !fill && !skip) {
            d.error = "解码错误:偏移[" + std::to_string(command - header) + "]";
            return d;
        }
        const int countBytes = kind & 3;
        const std::size_t head = 1 + (fill ? 1 : 0) + static_cast<std::size_t>(countBytes);
        // Here in is below end, so the subtraction cannot wrap. The offset in the text counts from
        // the end of the header and names the command byte, not the place where bytes ran out.
        if (end - in < head) {
            d.error = "解码错误:偏移[" + std::to_string(command - header) + "]";
            return d;
        }
        // The low four bits are the top of the count, and the count bytes follow highest first. A
        // fill has its value byte before them: A1 05 11 70 in hex means value 5 and count 0x11170,
        // or 70000.
        std::size_t count = record[in] & 0x0F;
        const std::uint8_t value = fill ? record[in + 1] : 0;
        for (int i = 0; i < countBytes; ++i) count = count << 8 | record[in + head - static_cast<std::size_t>(countBytes) + static_cast<std::size_t>(i)];
        in += head;
        // A literal that runs past the record fails before any of its bytes is copied, so the grid
        // then holds just the output of the commands before it.
        if (literal && end - in < count) {
            d.error = "解码错误:偏移[" + std::to_string(command - header) + "]";
            return d;
        }
        // The count may be far larger than the room left. The surplus is dropped, while a literal
        // still consumes all of its bytes.
        for (std::size_t i = 0; i < count; ++i) {
            if (out < d.pixels.size()) d.pixels[out++] = literal ? record[in + i] : value;
        }
        if (literal) in += count;
    }
    return d;
}

// A stream of random commands of every form, with counts around the sizes
// where the decoder changes its way of writing, sometimes ending in an
// invalid command or one cut off by the record's end.
std::vector<std::uint8_t> RandomStream(std::mt19937& random, std::size_t commands) {
    // The forms hold counts of 4, 12 and 20 bits, so 15 and 16, and 4095 and 4096, lie on either
    // side of a change of form. 70000 exceeds every grid the test makes.
    static const std::size_t kCounts[] = {0, 1, 2, 3, 15, 16, 17, 31, 32, 33, 63, 64, 127, 128, 129, 160, 255, 256, 1000, 4095, 4096, 70000};
    demo::RunWriter writer;
    for (std::size_t k = 0; k < commands; ++k) {
        std::size_t count = kCounts[random() % std::size(kCounts)];
        int form = static_cast<int>(random() % 4) - 1;  // -1: the narrowest
        // A count too large for the chosen form falls back to the narrowest that holds it: 16 does
        // not fit form 0, nor 4096 form 1. All the counts above fit form 2.
        if (form >= 0 && count > (form == 0 ? 0xFu : form == 1 ? 0xFFFu : 0xFFFFFu)) form = -1;
        switch (random() % 3) {
            case 0: {
                std::vector<std::uint8_t> bytes(count);
                for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
                writer.Literal(bytes, form);
                break;
            }
            // The value is made odd and so is never 0; a fill mistaken for a skip would then show
            // in the comparison.
            case 1: writer.Fill(static_cast<std::uint8_t>(random() | 1), count, form); break;
            default: writer.Skip(count, form); break;
        }
    }
    std::vector<std::uint8_t> stream = writer.bytes();
    // About half of the streams stay whole. The byte appended lies in 0x30 to 0x7F, whose high
    // four bits name no command. A cut takes 0 to 3 bytes, never more than there are, and may fall
    // inside a command's head or its literal bytes.
    switch (random() % 4) {
        case 0: stream.push_back(0x30 + static_cast<std::uint8_t>(random() % 0x50)); break;  // invalid
        case 1: stream.resize(stream.size() - std::min<std::size_t>(stream.size(), random() % 4)); break;  // cut
        default: break;
    }
    return stream;
}

TEST(FastDecodeTest, GivesTheBytesOfThePlainDecoderWhateverTheBufferHeldBefore) {
    // The fixed seed, used with plain remainders instead of a library distribution, gives the same
    // cases on every platform, so the case number in a failure message leads back to the same
    // input.
    std::mt19937 random(2024);
    // One buffer for every case, first filled with bytes a decoder that
    // left anything unwritten would show.
    std::vector<std::uint8_t> out(1 << 20, 0xEE);
    for (int c = 0; c < 600; ++c) {
        // At most 300 x 40 pixels, so the longest runs overrun the grid and the cutting of runs is
        // tested along with the decoding.
        const int width = 1 + static_cast<int>(random() % 300);
        const int height = 1 + static_cast<int>(random() % 40);
        // Every third case has a long header and 0 to 39 palette bytes, which the grid must then
        // include.
        const std::uint8_t version = c % 3 == 0 ? 3 : 1;
        const std::uint32_t palette = version == 3 ? static_cast<std::uint32_t>(random() % 40) : 0;
        const auto record = demo::MakeRecordFromStream(version, RandomStream(random, 1 + random() % 40), palette);
        PictureInfo info = demo::MakeInfo(0, width, height);
        // DecodePlainly takes the end of the record from dataLength, so it has to match the stream
        // just made, cut or not.
        info.dataLength = static_cast<std::uint32_t>(record.size());
        const Decoded expected = DecodePlainly(info, record);

        Decoded actual;
        try {
            actual.result = DecodePicture(info, record, out);
        } catch (const ArchiveError& error) {
            actual.error = error.what();
        }
        SCOPED_TRACE("case " + std::to_string(c) + ", " + std::to_string(width) + " x " + std::to_string(height));
        EXPECT_EQ(actual.error, expected.error);
        // After a throw actual.result is still 0, while DecodePlainly sets its result before it
        // meets the error, so the two are comparable only on success.
        if (expected.error.empty()) {
            EXPECT_EQ(actual.result, expected.result);
        }
        // Also after a failure: what was decoded, then zeros.
        ASSERT_EQ(out, expected.pixels);
        if (c % 50 == 0) out.assign(out.size() + (1 << 16), 0xEE);  // a larger picture came in between
    }
}

// ---- The LZW encoder against the rules, one bit at a time ----

// Codes written bit by bit into 255-byte sub-blocks, a dictionary made
// afresh for every picture and indexed prefix × 256 + byte.
std::vector<std::uint8_t> EncodePlainly(int width, int height, const std::vector<std::uint8_t>& pixels) {
    // The stream opens with the minimum code size, 8, which puts the clear code at 256, the end
    // code at 257 and the first free code at 258.
    std::vector<std::uint8_t> out = {8};
    std::vector<std::uint8_t> block;
    // Number of bits used in the last byte of block; 0 means that the next bit opens a new byte.
    int bitCount = 0;
    auto flush = [&] {
        // An empty block must write nothing, since a length byte of 0 ends the image data.
        if (block.empty()) return;
        out.push_back(static_cast<std::uint8_t>(block.size()));
        out.insert(out.end(), block.begin(), block.end());
        block.clear();
        bitCount = 0;
    };
    auto put = [&](int codeWidth, std::uint32_t code) {
        // Bits go in from the lowest up. The clear code 256 in 9 bits gives a byte 00 and sets the
        // lowest bit of the next byte, where the following code continues at bit 1.
        for (int i = 0; i < codeWidth; ++i) {
            if (bitCount == 0) block.push_back(0);
            block.back() |= static_cast<std::uint8_t>(((code >> i) & 1u) << bitCount);
            if (++bitCount == 8) {
                bitCount = 0;
                // A length byte can say 255 at most. The block leaves only when its last byte is
                // full, so a code that straddles the boundary continues in the next block.
                if (block.size() == 255) flush();
            }
        }
    };
    put(9, 256);
    // One cell for each pair of prefix code and byte, -1 where the string is not yet known.
    std::vector<std::int16_t> dictionary(4096 * 256, -1);
    int next = 258, codeWidth = 9;
    std::int32_t current = -1;
    // Rows are taken from last to first: the buffer holds the picture bottom up, while GIF image
    // data starts at the top.
    for (int r = height - 1; r >= 0; --r) {
        for (int x = 0; x < width; ++x) {
            const int p = pixels[static_cast<std::size_t>(r * width + x)];
            // Only the first pixel finds current below 0. A single byte is its own code, so it
            // becomes the current string without a lookup.
            const std::int32_t candidate = current < 0 ? p : dictionary[static_cast<std::size_t>(current * 256 + p)];
            if (candidate != -1) {
                current = candidate;
                continue;
            }
            // The string extended by p is new: it gets the next code, the string without p is
            // written, and matching starts again from p alone. Three pixels of 7 thus give the
            // codes 7 and 258.
            dictionary[static_cast<std::size_t>(current * 256 + p)] = static_cast<std::int16_t>(next);
            put(codeWidth, static_cast<std::uint32_t>(current));
            // The width grows when next becomes 513, not 512. A decoder learns each entry one code
            // later than the encoder, so 9 bits still suffice for the code that follows the
            // assignment of 511.
            if (++next == (1 << codeWidth) + 1) ++codeWidth;
            // 4094 is the last code given out. The clear code is written at the width in force, 12
            // bits, before the width returns to 9. The pixel p has not been written yet and starts
            // the first string of the new dictionary.
            if (next == 4095) {
                put(codeWidth, 256);
                std::fill(dictionary.begin(), dictionary.end(), -1);
                next = 258;
                codeWidth = 9;
            }
            current = p;
        }
    }
    // A code is written only when a match fails, so the last string is still pending here. With no
    // pixels at all current would be -1; the caller has to pass a width and height of at least 1.
    put(codeWidth, static_cast<std::uint32_t>(current));
    put(codeWidth, 257);
    flush();
    out.push_back(0);
    return out;
}

// The kinds load the dictionary differently: noise rarely repeats and fills it quickly, while one
// colour gives strings that grow by one pixel each time and needs few codes.
std::vector<std::uint8_t> Pixels(std::mt19937& random, int width, int height, int kind) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::uint8_t value = 0;
    for (auto& p : pixels) {
        switch (kind) {
            case 0: p = static_cast<std::uint8_t>(random()); break;      // noise
            case 1: p = static_cast<std::uint8_t>(random() % 3); break;  // few colours
            case 2:  // runs
                // Each pixel has a chance of 1 in 20 to draw a new value, so runs last about 20
                // pixels and continue from one row into the next.
                if (random() % 20 == 0) value = static_cast<std::uint8_t>(random());
                p = value;
                break;
            default: p = 7; break;  // one colour
        }
    }
    return pixels;
}

TEST(FastLzwTest, GivesTheBytesOfThePlainEncoder) {
    std::mt19937 random(77);
    // Single pixels, rows and columns test the start and end of the stream. The noise of 512 x 300
    // pixels fills the dictionary repeatedly; one colour at that size writes about 550 strings,
    // enough to pass from 9 to 10 bits.
    const struct {
        int width, height;
    } sizes[] = {{1, 1}, {1, 200}, {300, 1}, {2, 2}, {64, 96}, {257, 33}, {640, 48}, {512, 300}};
    std::vector<std::uint8_t> out;
    for (const auto& size : sizes) {
        for (int kind = 0; kind < 4; ++kind) {
            const auto pixels = Pixels(random, size.width, size.height, kind);
            // The encoder of this thread, kept from the case before.
            EncodeLzw(size.width, size.height, pixels, out);
            ASSERT_EQ(out, EncodePlainly(size.width, size.height, pixels))
                << size.width << " x " << size.height << ", kind " << kind;
        }
    }
}

// ---- Archive reads through a reader's read-ahead window ----

TEST(ArchiveReaderTest, ReadsAnywhereGiveTheFileBytes) {
    test::TempDir dir;
    std::vector<std::uint8_t> bytes(100'000);
    // Bytes 256 apart differ by 1, because i * 31 repeats at that distance while i / 256 has moved
    // on. A read that is off by a whole multiple of 256 therefore does not pass unnoticed, as it
    // would with a plain repeating pattern.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + i / 256);
    demo::WriteFile(dir.path() / "a.bin", bytes);
    ArchiveFile archive;
    ASSERT_TRUE(archive.Open(dir.path() / "a.bin"));
    ArchiveReader file(archive);
    EXPECT_EQ(file.Length(), bytes.size());
    std::mt19937 random(5);
    // The position the reader ought to have, kept beside it. About a third of the rounds seek to a
    // fixed place, a third move relatively, and the rest read on from where the last read ended.
    std::uint64_t position = 0;
    for (int k = 0; k < 3000; ++k) {
        if (random() % 3 == 0) {
            position = random() % (bytes.size() + 100);  // sometimes past the end
            ASSERT_TRUE(file.Seek(position));
        } else if (random() % 2 == 0) {
            const std::int64_t delta = static_cast<std::int64_t>(random() % 2000) - 1000;
            // A move to before the start of the file must be refused and leave the position where
            // it was; a move past the end is allowed.
            const bool possible = delta >= 0 || static_cast<std::uint64_t>(-delta) <= position;
            ASSERT_EQ(file.SeekRelative(delta), possible);
            if (possible) position = static_cast<std::uint64_t>(static_cast<std::int64_t>(position) + delta);
        }
        // Mostly record-sized reads, sometimes one larger than the window.
        const std::size_t size = random() % 10 == 0 ? 20'000 + random() % 30'000 : 1 + random() % 60;
        std::vector<std::uint8_t> got(size, 0xAB);
        const std::size_t n = file.Read(got.data(), size);
        // Past the end nothing is read, and across it just the bytes that remain: 60 bytes asked
        // at 99,990 give 10.
        const std::size_t expected = position >= bytes.size() ? 0 : std::min<std::size_t>(size, bytes.size() - position);
        ASSERT_EQ(n, expected) << "read " << size << " at " << position;
        // The position may lie up to about a thousand bytes or more beyond the vector, so it is
        // held to the vector's size; n is 0 then and nothing is compared.
        ASSERT_TRUE(std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(n),
                               bytes.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(position, bytes.size()))));
        // The position moves by the bytes received, not by those asked for.
        position += n;
        // The length asked between reads leaves the position alone.
        if (k % 7 == 0) {
            EXPECT_EQ(file.Length(), bytes.size());
        }
    }
}

// The thread's windows of ReadNear: the file's bytes wherever a read
// starts, short only at the end, and nothing of a file once it is closed,
// even when another file opens in its place.
TEST(ArchiveReaderTest, ReadNearGivesTheFileBytesAndForgetsClosedFiles) {
    test::TempDir dir;
    std::vector<std::uint8_t> first(70'000), second(70'000);
    for (std::size_t i = 0; i < first.size(); ++i) {
        first[i] = static_cast<std::uint8_t>(i * 7 + i / 300);
        // The complement differs from the first file at every position, so a byte kept from the
        // other file cannot pass for the right one.
        second[i] = static_cast<std::uint8_t>(~first[i]);
    }
    demo::WriteFile(dir.path() / "a.bin", first);
    demo::WriteFile(dir.path() / "b.bin", second);
    std::mt19937 random(11);
    ArchiveFile file;
    // The same ArchiveFile object opens a, b and a again, so bytes remembered for the object
    // rather than for the opened file would show in the second and third rounds.
    for (const auto* bytes : {&first, &second, &first}) {
        ASSERT_TRUE(file.Open(dir.path() / (bytes == &first ? "a.bin" : "b.bin")));
        for (int k = 0; k < 2000; ++k) {
            // Mostly record-sized reads near the last one, some anywhere,
            // some past the end, a few larger than a window.
            const std::uint64_t position = random() % 4 == 0 ? random() % (bytes->size() + 50)
                                                             : (k * 40 + random() % 60) % (bytes->size() + 10);
            const std::size_t size = random() % 20 == 0 ? 17'000 + random() % 20'000 : 1 + random() % 80;
            std::vector<std::uint8_t> got(size, 0xAB);
            const std::size_t n = file.ReadNear(position, got.data(), size);
            const std::size_t expected =
                position >= bytes->size() ? 0 : std::min<std::size_t>(size, bytes->size() - position);
            ASSERT_EQ(n, expected) << "read " << size << " at " << position;
            ASSERT_TRUE(std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(n),
                                   bytes->begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(position, bytes->size()))))
                << "read " << size << " at " << position;
        }
        file.Close();
        // Closing must also cut off what the thread's windows still hold from the 2000 reads
        // before.
        EXPECT_EQ(file.ReadNear(0, first.data(), 1), 0u);
    }
}

// ---- Batch export on several threads ----

class JobsOnSample : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so a test that changes the game folder does not affect
    // the others.
    void SetUp() override {
        demo::SampleOptions options;
        options.scale = 3;  // 36 good pictures, then a damaged one; 12 animations
        demo::WriteSampleGame(game.path(), options);
    }

    struct Run {
        int status;
        std::string out;
        std::string err;
        std::map<std::string, std::vector<std::uint8_t>> files;
    };

    // Keyed by file name, so two folders compare equal whatever order the directory lists them in.
    static std::map<std::string, std::vector<std::uint8_t>> Files(const std::filesystem::path& folder) {
        std::map<std::string, std::vector<std::uint8_t>> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files[entry.path().filename().string()] = test::ReadBytes(entry.path());
        return files;
    }

    // A text with the output folder, which differs from run to run, as OUT/.
    static std::string Shown(std::string text, const test::TempDir& out) {
        // Only the first mention of the folder is replaced; a text without it comes back
        // unchanged.
        const std::size_t at = text.find(out.folder());
        if (at != std::string::npos) text.replace(at, out.folder().size(), "OUT/");
        return text;
    }

    // Each call exports into a folder of its own. The default count of 36 stops just before the
    // damaged picture, while "all" runs into it.
    Run Pictures(bool gif, std::int32_t jobs, const std::string& count = "36") {
        test::TempDir out;
        cli::ExportPicturesOptions options;
        options.gameFolder = game.path().string();
        options.dataset = 2;  // own palettes on some pictures
        options.count = count;
        options.gif = gif;
        options.out = out.path().string();
        options.jobs = jobs;
        std::ostringstream text, problems;
        const int status = cli::RunExportPictures(options, text, problems, false);
        // The files are read into the Run while the output folder is still in scope, so the result
        // can outlive it.
        return {status, Shown(text.str(), out), Shown(problems.str(), out), Files(out.path())};
    }

    Run Animations(bool bmp, std::int32_t jobs) {
        test::TempDir out;
        cli::ExportAnimationsOptions options;
        options.gameFolder = game.path().string();
        options.dataset = 3;  // hidden palettes and mirrored directions
        options.count = "all";
        options.direction = 6;
        options.action = 1;
        options.bmp = bmp;
        options.out = out.path().string();
        options.jobs = jobs;
        std::ostringstream text, problems;
        const int status = cli::RunExportAnimations(options, text, problems, false);
        return {status, Shown(text.str(), out), Shown(problems.str(), out), Files(out.path())};
    }

    test::TempDir game;
};

TEST_F(JobsOnSample, FourThreadsWriteTheFilesOfOne) {
    // All eight exports run while this table is being built; the loop below merely compares their
    // results.
    const struct {
        const char* name;
        Run one, four;
    } cases[] = {
        {"pictures BMP", Pictures(false, 1), Pictures(false, 4)},
        {"pictures GIF", Pictures(true, 1), Pictures(true, 4)},
        {"animations GIF", Animations(false, 1), Animations(false, 4)},
        {"animations BMP", Animations(true, 1), Animations(true, 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The run on one thread must itself succeed and write files, or two equal failures would
        // count as agreement.
        EXPECT_EQ(c.one.status, 0) << c.one.err;
        EXPECT_FALSE(c.one.files.empty());
        EXPECT_EQ(c.four.status, c.one.status);
        EXPECT_EQ(c.four.out, c.one.out);
        EXPECT_EQ(c.four.err, c.one.err);
        // Compared as a plain condition, so that a difference prints the two file counts instead
        // of every byte.
        EXPECT_TRUE(c.four.files == c.one.files) << c.four.files.size() << " files against " << c.one.files.size();
    }
    // The damaged picture ends both with its text and the 36 files before it.
    const Run one = Pictures(true, 1, "all"), four = Pictures(true, 4, "all");
    EXPECT_EQ(one.status, 1);
    EXPECT_NE(one.err.find("解码错误"), std::string::npos) << one.err;
    EXPECT_EQ(one.files.size(), 36u);
    EXPECT_EQ(four.err, one.err);
    EXPECT_EQ(four.out, one.out);
    EXPECT_TRUE(four.files == one.files);
}

// A palette for the batches run directly.
Palette Global(const std::filesystem::path& root) {
    ArchiveTable table;
    GameFolder game(table);
    game.set_folder(root.string() + "/");
    Palette palette;
    // An ASSERT would return without a value, which a function with a result does not allow, so a
    // failed load is recorded here and the test goes on.
    EXPECT_TRUE(LoadPalette(game, demo::kSamplePaletteNames.front(), palette));
    return palette;
}

TEST_F(JobsOnSample, TheFirstFailureInItemOrderEndsTheBatch) {
    ArchiveTable table;
    GameFolder folder(table);
    folder.set_folder(game.folder());
    folder.BuildPatternList();
    // The table is sized by the number of patterns, so the pattern list has to be built before
    // this line, and the archives opened after it.
    table.Reset(static_cast<std::uint32_t>(folder.patterns().size()));
    folder.OpenArchives();
    const Palette global = Global(game.path());

    for (const bool gif : {false, true}) {
        SCOPED_TRACE(gif ? "GIF" : "BMP");
        test::TempDir out;
        const std::string extension = gif ? ".gif" : ".bmp";
        // Items 8 and later cannot be written: folders stand where their
        // files would go. Picture 36, read much earlier than item 8 is
        // written, is damaged too.
        for (int n = 28; n < 36; ++n)
            std::filesystem::create_directory(out.path() / ("KV0" + std::to_string(1000000 + n).substr(1) + extension));
        for (const std::int32_t jobs : {1, 4}) {
            const BatchResult result =
                ExportPictures({{out.folder(), "KV", gif ? ExportFormat::Gif : ExportFormat::Bmp, jobs}, DataSet::Base, 20, 30},
                               nullptr, table, global);
            EXPECT_EQ(result.failure, "打开文件[" + out.folder() + "KV0000028" + extension + "]失败: Is a directory") << jobs;
            // The batch starts at picture 20, so item 8, counted from 0, is picture 28. failedItem
            // holds the picture's number, while itemsWritten counts the eight pictures 20 to 27.
            EXPECT_EQ(result.failedItem, 28) << jobs;
            EXPECT_EQ(result.itemsWritten, 8) << jobs;
            EXPECT_EQ(result.filesWritten, 8) << jobs;
            for (int n = 20; n < 28; ++n)
                EXPECT_TRUE(std::filesystem::is_regular_file(out.path() / ("KV0" + std::to_string(1000000 + n).substr(1) + extension)))
                    << n << " with " << jobs << " jobs";
        }
    }
}

// Records the calls it gets and asks for a stop once there are cancelAfter of them. The vector has
// no lock, so progress and cancelled must not be called from two threads at once.
class CountingProgress : public BatchProgress {
public:
    explicit CountingProgress(std::int32_t cancelAfter) : cancelAfter_(cancelAfter) {}
    void progress(std::int32_t done, std::int32_t total) override { calls.emplace_back(done, total); }
    bool cancelled() override { return static_cast<std::int32_t>(calls.size()) >= cancelAfter_; }
    std::vector<std::pair<std::int32_t, std::int32_t>> calls;

private:
    std::int32_t cancelAfter_;
};

TEST_F(JobsOnSample, ProgressComesInItemOrderAndCancellingStopsReading) {
    ArchiveTable table;
    GameFolder folder(table);
    folder.set_folder(game.folder());
    folder.BuildPatternList();
    table.Reset(static_cast<std::uint32_t>(folder.patterns().size()));
    folder.OpenArchives();
    const Palette global = Global(game.path());
    test::TempDir out;

    // 1000 is more than the 36 calls expected, so this batch runs to its end.
    CountingProgress all(1000);
    const BatchResult whole =
        ExportPictures({{out.folder(), "A", ExportFormat::Gif, 3}, DataSet::Ex, 0, 36}, nullptr, table, global, &all);
    EXPECT_EQ(whole.itemsWritten, 36);
    ASSERT_EQ(all.calls.size(), 36u);
    // The finished count starts at 1 and rises by one per call, also with three threads: (1, 36),
    // (2, 36) and so on to (36, 36).
    for (std::int32_t i = 0; i < 36; ++i) EXPECT_EQ(all.calls[static_cast<std::size_t>(i)], std::make_pair(i + 1, 36));

    CountingProgress some(5);
    const BatchResult cut =
        ExportPictures({{out.folder(), "B", ExportFormat::Gif, 3}, DataSet::Ex, 0, 36}, nullptr, table, global, &some);
    EXPECT_TRUE(cut.cancelled);
    // cancelled turns true after the fifth call. The exact count is left open, because items
    // already read by then are still written.
    EXPECT_GE(cut.itemsWritten, 5);
    EXPECT_LT(cut.itemsWritten, 36);
    // The prefix B tells the files of this batch from the 36 of the first, which share the folder.
    std::int32_t written = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out.path()))
        written += entry.path().filename().string().starts_with("B") ? 1 : 0;
    EXPECT_EQ(written, cut.itemsWritten) << "every item read was written and counted";
}

TEST(JobsOptionTest, OneToSixtyFourThreads) {
    // The refused lines differ from accepted ones only in the value after --jobs, so nothing else
    // can be the cause of the refusal.
    const struct {
        const char* line;
        bool parses;
    } cases[] = {
        {"export-pictures G --dataset 0 --from 0 --count 1 --jobs 1", true},
        {"export-pictures G --dataset 0 --from 0 --count 1 --jobs 64", true},
        {"export-animations G --dataset 0 --from 0 --count 1 --direction 0 --action 0 --jobs 3", true},
        {"export-pictures G --dataset 0 --from 0 --count 1 --jobs 0", false},
        {"export-pictures G --dataset 0 --from 0 --count 1 --jobs 65", false},
        {"export-pictures G --dataset 0 --from 0 --count 1 --jobs many", false},
    };
    for (const auto& c : cases) {
        // A new parser and new options for each line, so no value carries over from the case
        // before.
        CLI::App app;
        cli::ExportPicturesOptions pictures;
        cli::ExportAnimationsOptions animations;
        cli::AddExportPicturesCommand(app, pictures);
        cli::AddExportAnimationsCommand(app, animations);
        bool parsed = true;
        try {
            app.parse(c.line);
        } catch (const CLI::ParseError&) {
            parsed = false;
        }
        EXPECT_EQ(parsed, c.parses) << c.line;
    }
    // The number depends on the machine, so just the lower bound is checked.
    EXPECT_GE(cli::DefaultJobs(), 1);
}

}  // namespace
}  // namespace kavelo
