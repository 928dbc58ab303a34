// Putting pictures back: the run-length encoder against decoding the same
// pictures, and importing the PNG export of a whole 45 000-picture edition
// against that export, side by side in one run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "batch.h"
#include "bench_data.h"
#include "catalogue.h"
#include "import_writer.h"
#include "paired.h"
#include "palette_files.h"
#include "picture_decoder.h"
#include "picture_import.h"
#include "picture_reader.h"
#include "picture_writer.h"
#include "ratio_reporter.h"
#include "run_encoder.h"
#include "sample_game.h"

namespace kavelo::bench {
namespace {

// The first four benchmarks time encoding a picture into a record against decoding that record, on
// pixels generated in memory. The last builds an installation on disk, finds the stretches of
// readable pictures in its base edition, exports them and imports the export again. Both kinds
// hand their contenders to RunRounds, which runs them in turn and stores rates and speed ratios as
// counters of the benchmark state. main picks those counters up by name for its report, so
// contender names and report rows have to change together.
constexpr double kRound = 200e-6;

// The encoder writes the record the decoder reads: both on the same
// picture, each into a buffer of its own.
void RunEncode(benchmark::State& state, int width, int height, const std::vector<std::uint8_t>& pixels) {
    // The encoder takes the header from a model record: here all zeros except for the version
    // byte, which is 1.
    std::vector<std::uint8_t> model(kShortHeaderSize, 0);
    model[kVersionOffset] = 1;
    const auto record = EncodePictureRecord(model, pixels, {});
    PictureInfo info = demo::MakeInfo(0, width, height);
    // The info describes a record that lies in no data file, so its length has to be set by hand
    // to that of the record just encoded.
    info.dataLength = static_cast<std::uint32_t>(record.size());
    std::vector<std::uint8_t> encoded, decoded;
    // Both sides count the unpacked pixels and not the record's size, so their rates compare
    // directly: a sprite is 64 * 96 = 6144 bytes, and one pass in 10 µs gives about 614 MB/s for
    // either.
    const auto bytes = static_cast<std::int64_t>(pixels.size());
    RunRounds(state,
              {{"encode",
                [&] {
                    // The record comes back by value and replaces the previous one, whereas the
                    // decoder below is handed the same output vector each time.
                    encoded = EncodePictureRecord(model, pixels, {});
                    benchmark::DoNotOptimize(encoded.data());
                },
                bytes},
               {"decode",
                [&] {
                    DecodePicture(info, record, decoded);
                    benchmark::DoNotOptimize(decoded.data());
                    benchmark::ClobberMemory();
                },
                bytes}},
              {{"encode", "decode"}}, Clock::ThreadCpu, kRound);
    // Below 1 the record is smaller than the bare pixels; its header counts towards its size.
    state.counters["record_vs_raw"] = static_cast<double>(record.size()) / static_cast<double>(pixels.size());
}

void BM_EncodeSprite(benchmark::State& state) { RunEncode(state, 64, 96, SpritePixels(64, 96)); }
void BM_EncodeScene(benchmark::State& state) { RunEncode(state, 640, 480, ScenePixels(640, 480)); }
void BM_EncodeLargeRuns(benchmark::State& state) { RunEncode(state, 640, 480, LargeRunPixels(640, 480)); }
void BM_EncodeNoise(benchmark::State& state) { RunEncode(state, 640, 480, NoisePixels(640, 480)); }
BENCHMARK(BM_EncodeSprite)->MinTime(1.0);
BENCHMARK(BM_EncodeScene)->MinTime(1.0);
BENCHMARK(BM_EncodeLargeRuns)->MinTime(1.0);
BENCHMARK(BM_EncodeNoise)->MinTime(1.0);

constexpr int kWholeEditionPictures = 45000;

// Members are constructed in the order they are declared, so table has to stay above game, which
// is given a reference to it. The palettes can be listed only once the folder is open.
struct Installation {
    explicit Installation(const std::filesystem::path& root) : game(table) {
        game.Open(root.string());
        ListPalettes(game, global);
    }
    ArchiveTable table;
    GameFolder game;
    Palette global;
};

// The base edition of a 45 000-picture installation exported as PNG
// (--jobs 1, in process, one batch per stretch between its deliberately
// damaged pictures), against importing that export into it, every picture
// re-encoded and written as if each had been edited, with the backup and
// the index swap; the installation is put back untimed before each import.
void BM_ImportWholeEditionPng(benchmark::State& state) {
    // The process id keeps two runs at the same time out of each other's folder.
    const auto root = std::filesystem::temp_directory_path() / ("kavelo-bench-import-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    demo::SampleOptions options;
    options.basePictures = kWholeEditionPictures;
    const auto game = root / "game";
    demo::WriteSampleGame(game, options);
    std::vector<std::pair<std::int32_t, std::int32_t>> stretches;
    std::int64_t pictures = 0;
    {
        Installation sample(game);
        PictureImage image;
        std::int32_t first = 0;
        const std::int32_t count = PictureCount(sample.table, DataSet::Base);
        // n runs one past the last picture, and that extra step counts as unreadable, which closes
        // the final stretch. With 6 pictures and number 3 damaged, n = 3 stores (0, 3) and sets
        // first to 4, then n = 6 stores (4, 2).
        for (std::int32_t n = 0; n <= count; ++n) {
            bool readable = n < count;
            if (readable) {
                try {
                    ReadPicture(sample.table, DataSet::Base, n, image, true);
                } catch (const std::exception&) {
                    readable = false;
                }
            }
            if (readable) continue;
            // Two damaged pictures in a row leave n equal to first, so no empty stretch is stored.
            if (n > first) stretches.emplace_back(first, n - first);
            first = n + 1;
        }
        for (const auto& stretch : stretches) pictures += stretch.second;
    }
    const auto exported = root / "out-png";
    auto exportAll = [&] {
        // The game is opened anew in each run, as in the import below, so both times include
        // opening it.
        Installation sample(game);
        for (const auto& [first, count] : stretches) {
            const PictureBatch batch{{exported.string() + "/", "KV", ExportFormat::Png, 1}, DataSet::Base, first, count};
            const BatchResult result = ExportPictures(batch, nullptr, sample.table, sample.global);
            if (!result.failure.empty()) throw std::runtime_error("export failed: " + result.failure);
        }
    };
    const auto saved = root / "saved";
    // Taken before the first import, so this copy holds the files as the sample writer left them.
    std::filesystem::copy(game / "BIN", saved, std::filesystem::copy_options::recursive);
    auto putBack = [&] {
        std::filesystem::remove_all(game / "BIN");
        // Without this, an import would find the backup folder of the one before it.
        std::filesystem::remove_all(game / kBackupFolder);
        std::filesystem::copy(saved, game / "BIN", std::filesystem::copy_options::recursive);
    };
    exportAll();
    // The export has to come first: its prepare step empties the output folder, and the import
    // then reads what the export has just written. A minimum round time of 0 gives one run of each
    // per round.
    RunRounds(state,
              {{"export", exportAll, pictures, [&] { std::filesystem::remove_all(exported); }},
               {"import",
                [&] {
                    Installation sample(game);
                    // The prefix has to be the one the batches above were exported with.
                    const auto sources = CollectSources({exported}, "KV", DataSet::Base,
                                                        PictureCount(sample.table, DataSet::Base));
                    const ImportPlan plan =
                        PlanImport(game, sample.table, DataSet::Base, sources, sample.global, false, false);
                    // A partial import would look fast, so any count other than that of the
                    // exported pictures stops the benchmark.
                    if (ApplyImport(plan).written != pictures) throw std::runtime_error("import incomplete");
                },
                pictures, putBack}},
              {{"import", "export"}}, Clock::Wall, 0.0);
    // This is the number of readable pictures, without the damaged ones.
    state.counters["pictures"] = static_cast<double>(pictures);
    std::filesystem::remove_all(root);
}
// A fixed iteration count makes the library call the function once, so the costly setup is not
// repeated while it searches for a count. The reported ratio is the median of the three rounds.
BENCHMARK(BM_ImportWholeEditionPng)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kavelo::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    using kavelo::bench::RatioReporter;
    constexpr double kMB = 1e6;
    // Counter names follow from RunRounds: contender "encode" yields "encode_rate", and the pair
    // encode and decode yields "encode_vs_decode". Only "record_vs_raw" is set by RunEncode
    // itself.
    RatioReporter reporter(
        {
            {"EncodePictureRecord, sprite 64 × 96", "BM_EncodeSprite", "encode_rate", "MB/s", kMB},
            {"DecodePicture of the same record", "BM_EncodeSprite", "decode_rate", "MB/s", kMB},
            {"EncodePictureRecord, scene 640 × 480", "BM_EncodeScene", "encode_rate", "MB/s", kMB},
            {"DecodePicture of the same record", "BM_EncodeScene", "decode_rate", "MB/s", kMB},
            {"EncodePictureRecord, large runs 640 × 480", "BM_EncodeLargeRuns", "encode_rate", "MB/s", kMB},
            {"DecodePicture of the same record", "BM_EncodeLargeRuns", "decode_rate", "MB/s", kMB},
            {"EncodePictureRecord, noise 640 × 480 (written raw)", "BM_EncodeNoise", "encode_rate", "MB/s", kMB},
            {"DecodePicture of the same record", "BM_EncodeNoise", "decode_rate", "MB/s", kMB},
            {"record size / raw size, sprite", "BM_EncodeSprite", "record_vs_raw", ""},
            {"record size / raw size, scene", "BM_EncodeScene", "record_vs_raw", ""},
            {"export-pictures PNG, whole 45 000-picture edition, --jobs 1", "BM_ImportWholeEditionPng", "export_rate",
             "items/s"},
            {"import of that export, every picture written", "BM_ImportWholeEditionPng", "import_rate", "items/s"},
        },
        {
            {"EncodePictureRecord vs DecodePicture, sprite", "BM_EncodeSprite", "encode_vs_decode"},
            {"EncodePictureRecord vs DecodePicture, scene", "BM_EncodeScene", "encode_vs_decode"},
            {"EncodePictureRecord vs DecodePicture, large runs", "BM_EncodeLargeRuns", "encode_vs_decode"},
            {"EncodePictureRecord vs DecodePicture, noise", "BM_EncodeNoise", "encode_vs_decode"},
            // At most twice the export's time is a speed ratio of 0.5.
            {"import vs export-pictures PNG, whole 45 000-picture edition", "BM_ImportWholeEditionPng",
             "import_vs_export", 0.5},
        });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
