// The fast paths of the archive: the decoder gives the bytes of a plain
// implementation of the same rules, and reads through a reader's
// read-ahead windows give the file's bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "archive_error.h"
#include "archive_file.h"
#include "archive_reader.h"
#include "picture_decoder.h"
#include "picture_writer.h"
#include "run_writer.h"
#include "test_support.h"

namespace kavelo {
namespace {

// ---- The decoder against the rules, one byte at a time ----

struct Decoded {
    std::int32_t result = 0;
    std::string error;
    std::vector<std::uint8_t> pixels;
};

// Run-length versions only: a zeroed grid, commands read one after the
// other, runs cut at the grid's end, a command whose bytes lie past the
// record failing at its offset.
Decoded DecodePlainly(const PictureInfo& info, const std::vector<std::uint8_t>& record) {
    Decoded d;
    if (info.dataLength <= kShortHeaderSize) return {kNotDecodable, "", {}};
    const std::size_t header = record[kVersionOffset] >= 2 ? kLongHeaderSize : kShortHeaderSize;
    std::uint32_t palette = 0;
    if (header == kLongHeaderSize)
        for (int i = 3; i >= 0; --i) palette = palette << 8 | record[kPaletteLengthOffset + static_cast<std::size_t>(i)];
    d.pixels.assign(static_cast<std::size_t>(info.width) * static_cast<std::size_t>(info.height) + palette, 0);
    d.result = static_cast<std::int32_t>(palette);
    std::size_t in = header;
    std::size_t out = 0;
    const std::size_t end = info.dataLength;
    while (in < end && out < d.pixels.size()) {
        const std::size_t command = in;
        const int kind = record[in] >> 4;
        const bool literal = kind <= 2, fill = kind >= 8 && kind <= 0xA, skip = kind >= 0xC && kind <= 0xE;
        if (!literal && !fill && !skip) {
            d.error = "解码错误:偏移[" + std::to_string(command - header) + "]";
            return d;
        }
        const int countBytes = kind & 3;
        const std::size_t head = 1 + (fill ? 1 : 0) + static_cast<std::size_t>(countBytes);
        if (end - in < head) {
            d.error = "解码错误:偏移[" + std::to_string(command - header) + "]";
            return d;
        }
        std::size_t count = record[in] & 0x0F;
        const std::uint8_t value = fill ? record[in + 1] : 0;
        for (int i = 0; i < countBytes; ++i) count = count << 8 | record[in + head - static_cast<std::size_t>(countBytes) + static_cast<std::size_t>(i)];
        in += head;
        if (literal && end - in < count) {
            d.error = "解码错误:偏移[" + std::to_string(command - header) + "]";
            return d;
        }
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
    static const std::size_t kCounts[] = {0, 1, 2, 3, 15, 16, 17, 31, 32, 33, 63, 64, 127, 128, 129, 160, 255, 256, 1000, 4095, 4096, 70000};
    demo::RunWriter writer;
    for (std::size_t k = 0; k < commands; ++k) {
        std::size_t count = kCounts[random() % std::size(kCounts)];
        int form = static_cast<int>(random() % 4) - 1;  // -1: the narrowest
        if (form >= 0 && count > (form == 0 ? 0xFu : form == 1 ? 0xFFFu : 0xFFFFFu)) form = -1;
        switch (random() % 3) {
            case 0: {
                std::vector<std::uint8_t> bytes(count);
                for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
                writer.Literal(bytes, form);
                break;
            }
            case 1: writer.Fill(static_cast<std::uint8_t>(random() | 1), count, form); break;
            default: writer.Skip(count, form); break;
        }
    }
    std::vector<std::uint8_t> stream = writer.bytes();
    switch (random() % 4) {
        case 0: stream.push_back(0x30 + static_cast<std::uint8_t>(random() % 0x50)); break;  // invalid
        case 1: stream.resize(stream.size() - std::min<std::size_t>(stream.size(), random() % 4)); break;  // cut
        default: break;
    }
    return stream;
}

TEST(FastDecodeTest, GivesTheBytesOfThePlainDecoderWhateverTheBufferHeldBefore) {
    std::mt19937 random(2024);
    // One buffer for every case, first filled with bytes a decoder that
    // left anything unwritten would show.
    std::vector<std::uint8_t> out(1 << 20, 0xEE);
    for (int c = 0; c < 600; ++c) {
        const int width = 1 + static_cast<int>(random() % 300);
        const int height = 1 + static_cast<int>(random() % 40);
        const std::uint8_t version = c % 3 == 0 ? 3 : 1;
        const std::uint32_t palette = version == 3 ? static_cast<std::uint32_t>(random() % 40) : 0;
        const auto record = demo::MakeRecordFromStream(version, RandomStream(random, 1 + random() % 40), palette);
        PictureInfo info = demo::MakeInfo(0, width, height);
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
        if (expected.error.empty()) {
            EXPECT_EQ(actual.result, expected.result);
        }
        // Also after a failure: what was decoded, then zeros.
        ASSERT_EQ(out, expected.pixels);
        if (c % 50 == 0) out.assign(out.size() + (1 << 16), 0xEE);  // a larger picture came in between
    }
}

// ---- Archive reads through a reader's read-ahead window ----

TEST(ArchiveReaderTest, ReadsAnywhereGiveTheFileBytes) {
    test::TempDir dir;
    std::vector<std::uint8_t> bytes(100'000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + i / 256);
    demo::WriteFile(dir.path() / "a.bin", bytes);
    ArchiveFile archive;
    ASSERT_TRUE(archive.Open(dir.path() / "a.bin"));
    ArchiveReader file(archive);
    EXPECT_EQ(file.Length(), bytes.size());
    std::mt19937 random(5);
    std::uint64_t position = 0;
    for (int k = 0; k < 3000; ++k) {
        if (random() % 3 == 0) {
            position = random() % (bytes.size() + 100);  // sometimes past the end
            ASSERT_TRUE(file.Seek(position));
        } else if (random() % 2 == 0) {
            const std::int64_t delta = static_cast<std::int64_t>(random() % 2000) - 1000;
            const bool possible = delta >= 0 || static_cast<std::uint64_t>(-delta) <= position;
            ASSERT_EQ(file.SeekRelative(delta), possible);
            if (possible) position = static_cast<std::uint64_t>(static_cast<std::int64_t>(position) + delta);
        }
        // Mostly record-sized reads, sometimes one larger than the window.
        const std::size_t size = random() % 10 == 0 ? 20'000 + random() % 30'000 : 1 + random() % 60;
        std::vector<std::uint8_t> got(size, 0xAB);
        const std::size_t n = file.Read(got.data(), size);
        const std::size_t expected = position >= bytes.size() ? 0 : std::min<std::size_t>(size, bytes.size() - position);
        ASSERT_EQ(n, expected) << "read " << size << " at " << position;
        ASSERT_TRUE(std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(n),
                               bytes.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(position, bytes.size()))));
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
        second[i] = static_cast<std::uint8_t>(~first[i]);
    }
    demo::WriteFile(dir.path() / "a.bin", first);
    demo::WriteFile(dir.path() / "b.bin", second);
    std::mt19937 random(11);
    ArchiveFile file;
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
        EXPECT_EQ(file.ReadNear(0, first.data(), 1), 0u);
    }
}

}  // namespace
}  // namespace kavelo
