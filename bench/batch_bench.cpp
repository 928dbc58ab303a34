// Batch export through the command's own functions against the I/O limit:
// the same files, with the same names and bytes, written with plain
// fopen/fwrite/fclose. Every run writes into an emptied folder, as an export
// into a new folder does (rewriting existing files would mostly measure how
// the file system flushes replaced data, for both sides alike). And the
// peak memory of kavelo-cli run as a child process with a small and a large
// count, which must not grow with it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench_data.h"
#include "child_process.h"
#include "export_command.h"
#include "paired.h"

namespace kavelo::bench {
namespace {

// Items of one batch in the throughput figures: a few thousand.
constexpr std::int32_t kBatchItems = 2000;

enum class Kind { PicturesBmp, PicturesGif, AnimationsGif };

const char* FolderName(Kind kind) {
    switch (kind) {
        case Kind::PicturesBmp: return "out-pictures-bmp";
        case Kind::PicturesGif: return "out-pictures-gif";
        default: return "out-animations-gif";
    }
}

// Pictures of the base edition; animations of V3 (hidden palettes, mirrored
// directions), walking in direction 1: four runs each.
std::vector<std::string> Arguments(Kind kind, std::int32_t count, const std::filesystem::path& out) {
    std::vector<std::string> args;
    if (kind == Kind::AnimationsGif) {
        args = {"export-animations", BatchSample().root.string(), "--dataset", "2", "--direction", "1", "--action", "1"};
    } else {
        args = {"export-pictures", BatchSample().root.string(), "--dataset", "0"};
        if (kind == Kind::PicturesGif) args.push_back("--gif");
    }
    for (const std::string& arg : {std::string("--from"), std::string("0"), std::string("--count"),
                                   std::to_string(count), std::string("--out"), out.string()})
        args.push_back(arg);
    return args;
}

void Export(Kind kind, std::int32_t count, std::int32_t jobs, const std::filesystem::path& out) {
    std::ostringstream text, problems;
    int status = 0;
    if (kind == Kind::AnimationsGif) {
        cli::ExportAnimationsOptions options;
        options.gameFolder = BatchSample().root.string();
        options.dataset = 2;
        options.direction = 1;
        options.action = 1;
        options.count = std::to_string(count);
        options.out = out.string();
        options.jobs = jobs;
        status = cli::RunExportAnimations(options, text, problems, false);
    } else {
        cli::ExportPicturesOptions options;
        options.gameFolder = BatchSample().root.string();
        options.dataset = 0;
        options.count = std::to_string(count);
        options.gif = kind == Kind::PicturesGif;
        options.out = out.string();
        options.jobs = jobs;
        status = cli::RunExportPictures(options, text, problems, false);
    }
    if (status != 0) throw std::runtime_error("export failed: " + problems.str());
}

struct WrittenFile {
    std::string name;
    std::vector<char> bytes;
};

// The files one export of kBatchItems items writes, read back once.
const std::vector<WrittenFile>& Written(Kind kind) {
    static std::map<Kind, std::vector<WrittenFile>> cache;
    auto found = cache.find(kind);
    if (found != cache.end()) return found->second;
    const auto folder = BatchSample().root / (std::string(FolderName(kind)) + "-reference");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    Export(kind, kBatchItems, 1, folder);
    std::vector<WrittenFile> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        WrittenFile file{entry.path().filename().string(), {}};
        file.bytes.resize(static_cast<std::size_t>(entry.file_size()));
        std::FILE* in = std::fopen(entry.path().c_str(), "rb");
        if (in == nullptr || std::fread(file.bytes.data(), 1, file.bytes.size(), in) != file.bytes.size())
            throw std::runtime_error("cannot read back " + entry.path().string());
        std::fclose(in);
        files.push_back(std::move(file));
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    std::filesystem::remove_all(folder);
    return cache[kind] = std::move(files);
}

// The I/O limit: the same files into the same (emptied) folder, one fwrite
// each.
void WritePlain(const std::vector<WrittenFile>& files, const std::string& folder) {
    for (const WrittenFile& file : files) {
        std::FILE* out = std::fopen((folder + file.name).c_str(), "wb");
        if (out == nullptr || std::fwrite(file.bytes.data(), 1, file.bytes.size(), out) != file.bytes.size())
            throw std::runtime_error("cannot write " + file.name);
        std::fclose(out);
    }
}

// The same files written by two threads, half each: how far file writing
// itself gains from a second core on this machine.
void WritePlainOnTwoThreads(const std::vector<WrittenFile>& files, const std::string& folder) {
    const std::size_t half = files.size() / 2;
    const std::vector<WrittenFile> first(files.begin(), files.begin() + static_cast<std::ptrdiff_t>(half));
    const std::vector<WrittenFile> second(files.begin() + static_cast<std::ptrdiff_t>(half), files.end());
    std::thread other([&] { WritePlain(second, folder); });
    WritePlain(first, folder);
    other.join();
}

// One round: the export with --jobs 1, with --jobs 2, and the plain write
// on one and on two threads, each into an emptied folder.
void RunBatch(benchmark::State& state, Kind kind) {
    const std::vector<WrittenFile>& files = Written(kind);
    const auto folder = BatchSample().root / FolderName(kind);
    const std::string folderText = folder.string() + "/";
    auto empty = [&] {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    };
    RunRounds(state,
              {{"jobs1", [&] { Export(kind, kBatchItems, 1, folder); }, kBatchItems, empty},
               {"jobs2", [&] { Export(kind, kBatchItems, 2, folder); }, kBatchItems, empty},
               {"fwrite", [&] { WritePlain(files, folderText); }, kBatchItems, empty},
               {"fwrite2", [&] { WritePlainOnTwoThreads(files, folderText); }, kBatchItems, empty}},
              {{"jobs1", "fwrite"}, {"jobs2", "jobs1"}, {"fwrite2", "fwrite"}}, Clock::Wall, 0.0);
    std::filesystem::remove_all(folder);
}

void BM_ExportPicturesBmp(benchmark::State& state) { RunBatch(state, Kind::PicturesBmp); }
void BM_ExportPicturesGif(benchmark::State& state) { RunBatch(state, Kind::PicturesGif); }
void BM_ExportAnimationsGif(benchmark::State& state) { RunBatch(state, Kind::AnimationsGif); }
BENCHMARK(BM_ExportPicturesBmp)->Iterations(9)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportPicturesGif)->Iterations(9)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportAnimationsGif)->Iterations(9)->UseRealTime()->Unit(benchmark::kMillisecond);

void RunPeak(benchmark::State& state, Kind kind) {
    const auto count = static_cast<std::int32_t>(state.range(0));
    const auto folder = BatchSample().root / (std::string(FolderName(kind)) + "-peak");
    std::filesystem::create_directories(folder);
    double peak = 0;
    for (auto _ : state) {
        const ChildRun run = RunChild(KAVELO_CLI, Arguments(kind, count, folder));
        if (run.exitStatus != 0) {
            state.SkipWithError("kavelo-cli failed");
            break;
        }
        peak = std::max(peak, run.peakMiB);
    }
    std::filesystem::remove_all(folder);
    state.counters["peak_MiB"] = peak;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * count);
}

void BM_PeakPicturesBmp(benchmark::State& state) { RunPeak(state, Kind::PicturesBmp); }
void BM_PeakPicturesGif(benchmark::State& state) { RunPeak(state, Kind::PicturesGif); }
void BM_PeakAnimationsGif(benchmark::State& state) { RunPeak(state, Kind::AnimationsGif); }
// Argument: --count; --jobs is left at its default, the number of cores.
BENCHMARK(BM_PeakPicturesBmp)->Arg(500)->Arg(5000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakPicturesGif)->Arg(500)->Arg(5000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakAnimationsGif)->Arg(500)->Arg(5000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kavelo::bench
