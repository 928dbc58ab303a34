// Picture decoding against memcpy of the same output bytes, the physical
// limit of any decoder.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "bench_data.h"
#include "catalogue.h"
#include "picture_decoder.h"
#include "picture_reader.h"
#include "picture_writer.h"
#include "run_writer.h"
#include "sample_game.h"

namespace kavelo::bench {
namespace {

struct DecodeCase {
    PictureInfo info;
    std::vector<std::uint8_t> record;
};

DecodeCase MakeCase(std::uint8_t version, int width, int height, const std::vector<std::uint8_t>& pixels) {
    DecodeCase c;
    c.record = demo::MakePictureRecord(version, pixels);
    c.info = demo::MakeInfo(0, width, height);
    c.info.dataLength = static_cast<std::uint32_t>(c.record.size());
    return c;
}

const DecodeCase& Sprite() {
    static const DecodeCase c = MakeCase(1, 64, 96, SpritePixels(64, 96));
    return c;
}
const DecodeCase& LargeRuns() {
    static const DecodeCase c = MakeCase(1, 640, 480, LargeRunPixels(640, 480));
    return c;
}
const DecodeCase& Raw() {
    static const DecodeCase c = MakeCase(0, 640, 480, NoisePixels(640, 480));
    return c;
}

void RunDecode(benchmark::State& state, const DecodeCase& c) {
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
        DecodePicture(c.info, c.record, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(c.info.width) * c.info.height);
}

// The reference: the same output bytes copied into the same reused buffer,
// as a decoder that had nothing to decode would do.
void RunMemcpy(benchmark::State& state, const DecodeCase& c) {
    std::vector<std::uint8_t> source;
    DecodePicture(c.info, c.record, source);
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
        out.assign(source.begin(), source.end());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(source.size()));
}

void BM_DecodeSprite(benchmark::State& state) { RunDecode(state, Sprite()); }
void BM_MemcpySprite(benchmark::State& state) { RunMemcpy(state, Sprite()); }
void BM_DecodeLargeRuns(benchmark::State& state) { RunDecode(state, LargeRuns()); }
void BM_MemcpyLargeRuns(benchmark::State& state) { RunMemcpy(state, LargeRuns()); }
void BM_DecodeRaw(benchmark::State& state) { RunDecode(state, Raw()); }
void BM_MemcpyRaw(benchmark::State& state) { RunMemcpy(state, Raw()); }
BENCHMARK(BM_DecodeSprite);
BENCHMARK(BM_MemcpySprite);
BENCHMARK(BM_DecodeLargeRuns);
BENCHMARK(BM_MemcpyLargeRuns);
BENCHMARK(BM_DecodeRaw);
BENCHMARK(BM_MemcpyRaw);

// Every picture of a scaled sample installation through the reader: index
// record, data record and decode.
void BM_ReadPictureAll(benchmark::State& state) {
    const SampleInstallation& sample = ScaledSample();
    ArchiveTable table;
    GameFolder game(table);
    game.set_folder(NormaliseFolder(sample.root.string()));
    game.BuildPatternList();
    table.Reset(16);
    game.OpenArchives();
    std::int64_t bytes = 0;
    PictureImage image;
    for (auto _ : state) {
        for (int set = 0; set < kDataSetCount; ++set) {
            const auto d = static_cast<DataSet>(set);
            const std::int32_t count = PictureCount(table, d);
            for (std::int32_t n = 0; n < count; ++n) {
                try {
                    ReadPicture(table, d, n, image, true);
                    bytes += static_cast<std::int64_t>(image.pixels.size());
                } catch (const std::exception&) {
                    // the sample's deliberately damaged records
                }
            }
        }
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ReadPictureAll)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kavelo::bench
