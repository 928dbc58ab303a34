// PNG: our chunk writer against the PNG library (libpng with its default
// settings) on the same indexed pictures, of the sample and of the
// realistic edition (sprites, tiles and 640 × 480 backgrounds);
// export-pictures --format png over a whole edition against copying its
// output with cp -r; the realistic edition exported as PNG against GIF and
// against copying; and the sizes of APNG against GIF on every animation of
// the sample.
#include <benchmark/benchmark.h>

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "animation.h"
#include "batch.h"
#include "bench_data.h"
#include "catalogue.h"
#include "export_command.h"
#include "item_export.h"
#include "palette_files.h"
#include "paired.h"
#include "png_writer.h"

namespace kavelo::bench {
namespace {

constexpr double kRound = 20e-3;

struct OpenInstallation {
    explicit OpenInstallation(const std::filesystem::path& root) : game(table) {
        game.Open(root.string());
        ListPalettes(game, global);
    }
    ArchiveTable table;
    GameFolder game;
    Palette global;
};

struct Picture {
    PictureImage image;
    Palette palette;
};

// Every readable picture of an installation's editions (all, or only
// the base edition), with the palette its export uses.
std::vector<Picture> ReadablePictures(const std::filesystem::path& root, int editions) {
    OpenInstallation sample(root);
    std::vector<Picture> out;
    for (int set = 0; set < editions; ++set) {
        const auto d = static_cast<DataSet>(set);
        for (std::int32_t n = 0; n < PictureCount(sample.table, d); ++n) {
            Picture picture;
            try {
                ReadPicture(sample.table, d, n, picture.image, true);
            } catch (const std::exception&) {
                continue;  // the sample's deliberately damaged records
            }
            picture.palette = ChoosePalette(picture.image.ownPalette, sample.global);
            out.push_back(std::move(picture));
        }
    }
    return out;
}

const std::vector<Picture>& SamplePictures() {
    static const std::vector<Picture> pictures = ReadablePictures(ScaledSample().root, kDataSetCount);
    return pictures;
}

// The base edition of the realistic installation: sprites, tiles and
// 640 × 480 backgrounds.
const std::vector<Picture>& RealisticPictures() {
    static const std::vector<Picture> pictures = ReadablePictures(RealisticSample().root, 1);
    return pictures;
}

void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void NoFlush(png_structp) {}

// The same file through libpng: 8-bit palette, 256 colours, index 0
// transparent, rows from the top; compression and filters left at
// libpng's defaults.
void EncodeWithLibpng(const Picture& picture, std::vector<std::uint8_t>& out) {
    out.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) throw std::runtime_error("libpng failed to encode");
    png_set_write_fn(png, &out, AppendToVector, NoFlush);
    const PictureInfo& i = picture.image.info;
    png_set_IHDR(png, info, static_cast<png_uint_32>(i.width), static_cast<png_uint_32>(i.height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const auto colours = FullColourTable(picture.palette);
    png_color plte[256];
    for (std::size_t k = 0; k < 256; ++k)
        plte[k] = {static_cast<png_byte>(colours[k] >> 16), static_cast<png_byte>(colours[k] >> 8),
                   static_cast<png_byte>(colours[k])};
    png_set_PLTE(png, info, plte, 256);
    png_byte alpha = 0;
    png_set_tRNS(png, info, &alpha, 1, nullptr);
    png_write_info(png, info);
    const std::size_t width = static_cast<std::size_t>(i.width);
    for (std::size_t r = static_cast<std::size_t>(i.height); r-- > 0;)
        png_write_row(png, picture.image.pixels.data() + r * width);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
}

void ComparePngWithLibpng(benchmark::State& state, const std::vector<Picture>& pictures) {
    std::int64_t pixels = 0;
    for (const Picture& p : pictures) pixels += std::int64_t{p.image.info.width} * p.image.info.height;
    std::int64_t ours = 0, theirs = 0;
    std::vector<std::uint8_t> out;
    RunRounds(state,
              {{"EncodePng",
                [&] {
                    ours = 0;
                    for (const Picture& p : pictures) {
                        const auto bytes = EncodePng(ViewOf(p.image), p.palette);
                        ours += static_cast<std::int64_t>(bytes.size());
                    }
                },
                pixels},
               {"libpng",
                [&] {
                    theirs = 0;
                    for (const Picture& p : pictures) {
                        EncodeWithLibpng(p, out);
                        theirs += static_cast<std::int64_t>(out.size());
                    }
                },
                pixels}},
              {{"EncodePng", "libpng"}}, Clock::ThreadCpu, kRound);
    state.counters["EncodePng_bytes"] = static_cast<double>(ours);
    state.counters["libpng_bytes"] = static_cast<double>(theirs);
    state.counters["pictures"] = static_cast<double>(pictures.size());
    // Above 1: our files are smaller in total.
    state.counters["libpng_size_vs_ours"] = ours > 0 ? static_cast<double>(theirs) / static_cast<double>(ours) : 0;
}

void BM_PngPictures(benchmark::State& state) { ComparePngWithLibpng(state, SamplePictures()); }
void BM_PngRealistic(benchmark::State& state) { ComparePngWithLibpng(state, RealisticPictures()); }
BENCHMARK(BM_PngRealistic)->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngPictures)->Iterations(9)->Unit(benchmark::kMillisecond);

// The base edition of the batch sample, opened once, and the stretches of
// pictures between its deliberately damaged ones (one per scale step): a
// batch ends at a damaged picture, so the whole edition is exported as one
// batch per stretch.
struct WholeEdition {
    WholeEdition() : sample(BatchSample().root) {
        PictureImage image;
        std::int32_t first = 0;
        const std::int32_t count = PictureCount(sample.table, DataSet::Base);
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
            if (n > first) stretches.emplace_back(first, n - first);
            first = n + 1;
        }
        for (const auto& stretch : stretches) pictures += stretch.second;
    }
    OpenInstallation sample;
    std::vector<std::pair<std::int32_t, std::int32_t>> stretches;  // first, count
    std::int64_t pictures = 0;
};

// What export-pictures --format png --jobs 1 runs after opening the game:
// the batch, here once per stretch.
void ExportPng(WholeEdition& edition, const std::filesystem::path& out) {
    for (const auto& [first, count] : edition.stretches) {
        const PictureBatch batch{{out.string() + "/", "KV", ExportFormat::Png, 1}, DataSet::Base, first, count};
        const BatchResult result = ExportPictures(batch, nullptr, edition.sample.table, edition.sample.global);
        if (!result.failure.empty()) throw std::runtime_error("export failed: " + result.failure);
    }
}

// Every picture of the base edition of the batch sample as PNG files
// (--jobs 1, in process), against cp -r of the same output folder into an
// emptied place, both on the wall clock.
void BM_ExportPicturesPngWhole(benchmark::State& state) {
    WholeEdition edition;
    const auto root = BatchSample().root;
    const auto reference = root / "out-png-reference";
    const auto exported = root / "out-png";
    const auto copied = root / "out-png-copy";
    std::filesystem::remove_all(reference);
    ExportPng(edition, reference);
    const std::string copy = "cp -r '" + reference.string() + "' '" + copied.string() + "'";
    RunRounds(state,
              {{"export", [&] { ExportPng(edition, exported); }, edition.pictures,
                [&] { std::filesystem::remove_all(exported); }},
               {"cp",
                [&] {
                    if (std::system(copy.c_str()) != 0) throw std::runtime_error("cp failed");
                },
                edition.pictures, [&] { std::filesystem::remove_all(copied); }}},
              {{"export", "cp"}}, Clock::Wall, 0.0);
    state.counters["pictures"] = static_cast<double>(edition.pictures);
    for (const auto& folder : {reference, exported, copied}) std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ExportPicturesPngWhole)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

// export-pictures of the realistic installation's base edition, in
// process as the command runs it (--jobs 1), as PNG and as GIF; and cp -r
// of the PNG files into an emptied place. Wall clock, each run into an
// emptied folder.
void ExportRealistic(const std::string& format, const std::filesystem::path& out) {
    cli::ExportPicturesOptions options;
    options.gameFolder = RealisticSample().root.string();
    options.dataset = 0;
    options.count = "all";
    options.format = format;
    options.out = out.string();
    options.jobs = 1;
    std::ostringstream text, problems;
    if (cli::RunExportPictures(options, text, problems, false) != 0)
        throw std::runtime_error("export failed: " + problems.str());
}

std::int64_t FolderBytes(const std::filesystem::path& folder) {
    std::int64_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        bytes += static_cast<std::int64_t>(entry.file_size());
    return bytes;
}

void BM_ExportRealistic(benchmark::State& state) {
    const auto root = RealisticSample().root;
    const auto reference = root / "out-png-reference";
    const auto png = root / "out-png";
    const auto gif = root / "out-gif";
    const auto copied = root / "out-png-copy";
    std::filesystem::remove_all(reference);
    ExportRealistic("png", reference);
    std::int64_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(reference)) ++files;
    const std::string copy = "cp -r '" + reference.string() + "' '" + copied.string() + "'";
    RunRounds(state,
              {{"png", [&] { ExportRealistic("png", png); }, files, [&] { std::filesystem::remove_all(png); }},
               {"gif", [&] { ExportRealistic("gif", gif); }, files, [&] { std::filesystem::remove_all(gif); }},
               {"cp",
                [&] {
                    if (std::system(copy.c_str()) != 0) throw std::runtime_error("cp failed");
                },
                files, [&] { std::filesystem::remove_all(copied); }}},
              {{"png", "gif"}, {"png", "cp"}}, Clock::Wall, 0.0);
    state.counters["pictures"] = static_cast<double>(files);
    state.counters["png_bytes"] = static_cast<double>(FolderBytes(png));
    state.counters["gif_bytes"] = static_cast<double>(FolderBytes(gif));
    for (const auto& folder : {reference, png, gif, copied}) std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ExportRealistic)->Iterations(7)->UseRealTime()->Unit(benchmark::kMillisecond);

// Every sequence of every animation of the sample, written as an animated
// GIF and as an APNG: the APNG's size against the GIF's.
void BM_ApngAgainstGifSize(benchmark::State& state) {
    OpenInstallation sample(ScaledSample().root);
    AnimationLibrary library(sample.table);
    const auto folder = ScaledSample().root / "out-sizes";
    std::filesystem::create_directories(folder);
    const std::string base = (folder / "a").string();
    double ratios = 0, apngBytes = 0, gifBytes = 0;
    std::int64_t animations = 0;
    for (auto _ : state) {
        ratios = apngBytes = gifBytes = 0;
        animations = 0;
        for (int set = 0; set < kDataSetCount; ++set) {
            const auto d = static_cast<DataSet>(set);
            for (std::int32_t record = RecordBase(d); record < RecordBase(d) + AnimationCount(sample.table, d); ++record) {
                const SequenceScan scan = library.ScanSequences(d, record);
                for (std::int32_t direction = 0; direction <= scan.highestDirection; ++direction)
                    for (std::int32_t action = 0; action <= scan.highestAction; ++action) {
                        LoadedAnimation animation;
                        try {
                            library.LoadAnimation(d, record, direction, action, animation);
                        } catch (const std::exception&) {
                            continue;
                        }
                        NormaliseRunOffsets(animation.runs);
                        const auto delays = RunDelays(animation.sequence, animation.runs);
                        const auto durations = RunDurations(animation.sequence, animation.runs);
                        if (!delays || animation.runs.empty()) continue;
                        const Palette& palette = ChoosePalette(animation.palette, sample.global);
                        SaveAnimationAsGif(base, animation.runs, *delays, palette);
                        SaveAnimationAsApng(base, animation.runs, *durations, palette);
                        const auto gif = static_cast<double>(std::filesystem::file_size(base + ".gif"));
                        const auto apng = static_cast<double>(std::filesystem::file_size(base + ".png"));
                        gifBytes += gif;
                        apngBytes += apng;
                        ratios += apng / gif;
                        ++animations;
                    }
            }
        }
    }
    std::filesystem::remove_all(folder);
    state.counters["animations"] = static_cast<double>(animations);
    state.counters["gif_bytes"] = gifBytes;
    state.counters["apng_bytes"] = apngBytes;
    state.counters["apng_vs_gif_size"] = animations > 0 ? ratios / static_cast<double>(animations) : 0;
}
BENCHMARK(BM_ApngAgainstGifSize)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kavelo::bench
