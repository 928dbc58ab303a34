// The export on several threads: the LZW encoder's fast path gives the
// bytes of a plain implementation of the same rules, and a batch on several
// threads ends, reports progress and stops as one on a single thread does.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "batch.h"
#include "catalogue.h"
#include "lzw.h"
#include "palette_files.h"
#include "sample_game.h"
#include "test_support.h"

namespace kavelo {
namespace {

// ---- The LZW encoder against the rules, one bit at a time ----

// Codes written bit by bit into 255-byte sub-blocks, a dictionary made
// afresh for every picture and indexed prefix × 256 + byte.
std::vector<std::uint8_t> EncodePlainly(int width, int height, const std::vector<std::uint8_t>& pixels) {
    std::vector<std::uint8_t> out = {8};
    std::vector<std::uint8_t> block;
    int bitCount = 0;
    auto flush = [&] {
        if (block.empty()) return;
        out.push_back(static_cast<std::uint8_t>(block.size()));
        out.insert(out.end(), block.begin(), block.end());
        block.clear();
        bitCount = 0;
    };
    auto put = [&](int codeWidth, std::uint32_t code) {
        for (int i = 0; i < codeWidth; ++i) {
            if (bitCount == 0) block.push_back(0);
            block.back() |= static_cast<std::uint8_t>(((code >> i) & 1u) << bitCount);
            if (++bitCount == 8) {
                bitCount = 0;
                if (block.size() == 255) flush();
            }
        }
    };
    put(9, 256);
    std::vector<std::int16_t> dictionary(4096 * 256, -1);
    int next = 258, codeWidth = 9;
    std::int32_t current = -1;
    for (int r = height - 1; r >= 0; --r) {
        for (int x = 0; x < width; ++x) {
            const int p = pixels[static_cast<std::size_t>(r * width + x)];
            const std::int32_t candidate = current < 0 ? p : dictionary[static_cast<std::size_t>(current * 256 + p)];
            if (candidate != -1) {
                current = candidate;
                continue;
            }
            dictionary[static_cast<std::size_t>(current * 256 + p)] = static_cast<std::int16_t>(next);
            put(codeWidth, static_cast<std::uint32_t>(current));
            if (++next == (1 << codeWidth) + 1) ++codeWidth;
            if (next == 4095) {
                put(codeWidth, 256);
                std::fill(dictionary.begin(), dictionary.end(), -1);
                next = 258;
                codeWidth = 9;
            }
            current = p;
        }
    }
    put(codeWidth, static_cast<std::uint32_t>(current));
    put(codeWidth, 257);
    flush();
    out.push_back(0);
    return out;
}

std::vector<std::uint8_t> Pixels(std::mt19937& random, int width, int height, int kind) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::uint8_t value = 0;
    for (auto& p : pixels) {
        switch (kind) {
            case 0: p = static_cast<std::uint8_t>(random()); break;      // noise
            case 1: p = static_cast<std::uint8_t>(random() % 3); break;  // few colours
            case 2:  // runs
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

// ---- Batch export on several threads ----

class JobsOnSample : public ::testing::Test {
protected:
    void SetUp() override {
        demo::SampleOptions options;
        options.scale = 3;  // 36 good pictures, then a damaged one; 12 animations
        demo::WriteSampleGame(game.path(), options);
    }

    test::TempDir game;
};

// A palette for the batches run directly.
Palette Global(const std::filesystem::path& root) {
    ArchiveTable table;
    GameFolder game(table);
    game.set_folder(root.string() + "/");
    Palette palette;
    EXPECT_TRUE(LoadPalette(game, demo::kSamplePaletteNames.front(), palette));
    return palette;
}

// The system's reason when a file to be written is a folder: Windows
// refuses it as access denied.
#ifdef _WIN32
const std::string kFolderReason = "Permission denied";
#else
const std::string kFolderReason = "Is a directory";
#endif

TEST_F(JobsOnSample, TheFirstFailureInItemOrderEndsTheBatch) {
    ArchiveTable table;
    GameFolder folder(table);
    folder.Open(game.folder());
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
            EXPECT_EQ(result.failure, "打开文件[" + out.folder() + "KV0000028" + extension + "]失败: " + kFolderReason)
                << jobs;
            EXPECT_EQ(result.failedItem, 28) << jobs;
            EXPECT_EQ(result.itemsWritten, 8) << jobs;
            EXPECT_EQ(result.filesWritten, 8) << jobs;
            for (int n = 20; n < 28; ++n)
                EXPECT_TRUE(std::filesystem::is_regular_file(out.path() / ("KV0" + std::to_string(1000000 + n).substr(1) + extension)))
                    << n << " with " << jobs << " jobs";
        }
    }
}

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
    folder.Open(game.folder());
    const Palette global = Global(game.path());
    test::TempDir out;

    CountingProgress all(1000);
    const BatchResult whole =
        ExportPictures({{out.folder(), "A", ExportFormat::Gif, 3}, DataSet::Ex, 0, 36}, nullptr, table, global, &all);
    EXPECT_EQ(whole.itemsWritten, 36);
    ASSERT_EQ(all.calls.size(), 36u);
    for (std::int32_t i = 0; i < 36; ++i) EXPECT_EQ(all.calls[static_cast<std::size_t>(i)], std::make_pair(i + 1, 36));

    CountingProgress some(5);
    const BatchResult cut =
        ExportPictures({{out.folder(), "B", ExportFormat::Gif, 3}, DataSet::Ex, 0, 36}, nullptr, table, global, &some);
    EXPECT_TRUE(cut.cancelled);
    EXPECT_GE(cut.itemsWritten, 5);
    EXPECT_LT(cut.itemsWritten, 36);
    std::int32_t written = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out.path()))
        written += entry.path().filename().string().starts_with("B") ? 1 : 0;
    EXPECT_EQ(written, cut.itemsWritten) << "every item read was written and counted";
}

}  // namespace
}  // namespace kavelo
