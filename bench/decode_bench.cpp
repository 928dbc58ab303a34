// Picture decoding against memcpy of the same output bytes into the same
// reused buffer, the physical limit of any decoder.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "bench_data.h"
#include "catalogue.h"
#include "paired.h"
#include "picture_decoder.h"
#include "picture_reader.h"
#include "picture_writer.h"
#include "run_writer.h"
#include "sample_game.h"

namespace kavelo::bench {
namespace {

// Rounds of about this long keep the clock's own cost out of the figures.
constexpr double kRound = 200e-6;

struct DecodeCase {
    PictureInfo info;
    std::vector<std::uint8_t> record;
    std::vector<std::uint8_t> decoded;
};

DecodeCase MakeCase(std::uint8_t version, int width, int height, const std::vector<std::uint8_t>& pixels) {
    DecodeCase c;
    c.record = demo::MakePictureRecord(version, pixels);
    c.info = demo::MakeInfo(0, width, height);
    c.info.dataLength = static_cast<std::uint32_t>(c.record.size());
    DecodePicture(c.info, c.record, c.decoded);
    return c;
}

// Decode and memcpy of its output, side by side. Both write into a buffer
// of their own that they reuse, as a reader of many pictures does.
void RunDecode(benchmark::State& state, const DecodeCase& c) {
    std::vector<std::uint8_t> decoded;
    std::vector<std::uint8_t> copied;
    const auto bytes = static_cast<std::int64_t>(c.decoded.size());
    RunRounds(state,
              {{"decode",
                [&] {
                    DecodePicture(c.info, c.record, decoded);
                    benchmark::DoNotOptimize(decoded.data());
                    benchmark::ClobberMemory();
                },
                bytes},
               {"memcpy",
                [&] {
                    copied.assign(c.decoded.begin(), c.decoded.end());
                    benchmark::DoNotOptimize(copied.data());
                    benchmark::ClobberMemory();
                },
                bytes}},
              {{"decode", "memcpy"}}, Clock::ThreadCpu, kRound);
}

// A character sprite: runs of a few to a few dozen bytes.
void BM_DecodeSprite(benchmark::State& state) {
    static const DecodeCase c = MakeCase(1, 64, 96, SpritePixels(64, 96));
    RunDecode(state, c);
}
// A map picture of long fills.
void BM_DecodeLargeRuns(benchmark::State& state) {
    static const DecodeCase c = MakeCase(1, 640, 480, LargeRunPixels(640, 480));
    RunDecode(state, c);
}
// Raw colour indices, copied as they are.
void BM_DecodeRaw(benchmark::State& state) {
    static const DecodeCase c = MakeCase(0, 640, 480, NoisePixels(640, 480));
    RunDecode(state, c);
}
BENCHMARK(BM_DecodeSprite)->MinTime(1.0);
BENCHMARK(BM_DecodeLargeRuns)->MinTime(1.0);
BENCHMARK(BM_DecodeRaw)->MinTime(1.0);

struct OpenSample {
    OpenSample() : game(table) {
        game.Open(ScaledSample().root.string());
    }
    ArchiveTable table;
    GameFolder game;
};

// Calls visit(set, number) for every picture of the sample.
template <typename Visit>
void ForEachPicture(const ArchiveTable& table, Visit visit) {
    for (int set = 0; set < kDataSetCount; ++set) {
        const auto d = static_cast<DataSet>(set);
        const std::int32_t count = PictureCount(table, d);
        for (std::int32_t n = 0; n < count; ++n) visit(d, n);
    }
}

// Every picture of a scaled sample installation through the reader (index
// record, data record and decode), against memcpy of every decoded buffer,
// one picture after another, into one reused buffer.
void BM_ReadPictureAll(benchmark::State& state) {
    OpenSample sample;
    std::vector<std::vector<std::uint8_t>> decoded;
    PictureImage image;
    ForEachPicture(sample.table, [&](DataSet set, std::int32_t n) {
        try {
            ReadPicture(sample.table, set, n, image, true);
            decoded.push_back(image.pixels);
        } catch (const std::exception&) {
            // the sample's deliberately damaged records
        }
    });
    std::int64_t bytes = 0;
    for (const auto& pixels : decoded) bytes += static_cast<std::int64_t>(pixels.size());
    std::vector<std::uint8_t> copied;
    RunRounds(state,
              {{"read",
                [&] {
                    ForEachPicture(sample.table, [&](DataSet set, std::int32_t n) {
                        try {
                            ReadPicture(sample.table, set, n, image, true);
                        } catch (const std::exception&) {
                        }
                    });
                },
                bytes},
               {"memcpy",
                [&] {
                    for (const auto& pixels : decoded) {
                        copied.assign(pixels.begin(), pixels.end());
                        benchmark::DoNotOptimize(copied.data());
                    }
                },
                bytes}},
              {{"read", "memcpy"}}, Clock::ThreadCpu, kRound);
}
BENCHMARK(BM_ReadPictureAll)->MinTime(1.0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kavelo::bench
