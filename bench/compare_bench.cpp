// kavelo-cli compare and snapshot on two installations of 100 000 base
// pictures that differ in 3 000 redrawn map tiles, against reading both
// installations' archive files once; snapshot against a BMP export of a
// whole installation; peak memory and snapshot size per picture.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "archive_file.h"
#include "child_process.h"
#include "compare_command.h"
#include "export_command.h"
#include "paired.h"
#include "fingerprint.h"
#include "picture_reader.h"
#include "record_digest.h"
#include "sample_game.h"

namespace kavelo::bench {
namespace {

constexpr int kLargePictures = 100000;
constexpr int kRedrawn = 3000;

std::filesystem::path Scratch(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("kavelo-bench-" + name + "-" + std::to_string(::getpid()));
}

// An installation written once per process with the writers of
// kavelo-demo --pictures N [--redrawn M], removed at exit.
struct Installation {
    std::filesystem::path root;
    Installation(const std::string& name, int pictures, int redrawn) : root(Scratch(name)) {
        std::filesystem::remove_all(root);
        demo::SampleOptions options;
        options.basePictures = pictures;
        options.redrawnTiles = redrawn;
        demo::WriteSampleGame(root, options);
    }
    ~Installation() {
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }
};

const Installation& Old() {
    static Installation installation("compare-old", kLargePictures, 0);
    return installation;
}
const Installation& New() {
    static Installation installation("compare-new", kLargePictures, kRedrawn);
    return installation;
}

class NullBuffer : public std::streambuf {
protected:
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
    int_type overflow(int_type c) override { return c; }
};

int Compare(const std::filesystem::path& before, const std::filesystem::path& after) {
    cli::CompareOptions options;
    options.oldSide = before.string();
    options.newSide = after.string();
    NullBuffer buffer;
    std::ostream out(&buffer);
    return cli::RunCompare(options, out, out);
}

void Snapshot(const std::filesystem::path& game, const std::filesystem::path& file) {
    cli::SnapshotOptions options;
    options.gameFolder = game.string();
    options.out = file.string();
    NullBuffer buffer;
    std::ostream out(&buffer);
    if (cli::RunSnapshot(options, out, out) != 0) throw std::runtime_error("snapshot failed");
}

// Every archive file of the installation read once into a reused buffer,
// as cat to /dev/null reads them.
std::uint64_t ReadArchives(const std::filesystem::path& root, std::vector<char>& buffer) {
    std::uint64_t total = 0;
    for (const auto& name : demo::kSampleArchiveNames) {
        std::FILE* in = std::fopen((root / name).c_str(), "rb");
        if (in == nullptr) throw std::runtime_error("cannot open an archive");
        for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;) total += got;
        std::fclose(in);
    }
    return total;
}

// What any comparison of a snapshot with the newer folder must do at the
// least: read that folder's base picture records, in stretches of 1 024
// pictures each read in one piece, and take every record's XXH3-128 digest
// to hold against the snapshot's; on the default jobs, nothing compared.
std::uint64_t DigestRecords(const std::filesystem::path& root) {
    ArchiveFile index, data;
    if (!index.Open(root / demo::kSampleArchiveNames[0]) || !data.Open(root / demo::kSampleArchiveNames[1]))
        throw std::runtime_error("cannot open an archive");
    constexpr std::size_t kStretch = 1024;
    const std::size_t pictures = index.Length() / kIndexRecordSize;
    const std::size_t tasks = (pictures + kStretch - 1) / kStretch;
    std::atomic<std::uint64_t> sum{0};
    RunTasks(static_cast<int>(std::thread::hardware_concurrency()), tasks, nullptr, [&] {
        return [&, infos = std::vector<PictureInfo>(), bytes = std::vector<std::uint8_t>(),
                one = std::vector<std::uint8_t>()](std::size_t task) mutable {
            const std::size_t first = task * kStretch;
            infos.resize(std::min(kStretch, pictures - first));
            index.ReadAt(first * kIndexRecordSize, infos.data(), infos.size() * kIndexRecordSize);
            // The records that follow the stretch's first one in the file
            // are read in one piece, any other (a redrawn record written at
            // the end) alone.
            const std::uint64_t begin = infos.front().dataOffset;
            std::uint64_t end = begin;
            for (const PictureInfo& info : infos)
                if (info.dataOffset == end) end += info.dataLength;
            bytes.resize(end - begin);
            data.ReadAt(begin, bytes.data(), bytes.size());
            std::uint64_t mine = 0;
            for (const PictureInfo& info : infos) {
                if (info.dataOffset >= begin && info.dataOffset + info.dataLength <= end) {
                    mine += Xxh3Digest({bytes.data() + (info.dataOffset - begin), info.dataLength})[0];
                } else {
                    one.resize(info.dataLength);
                    data.ReadAt(info.dataOffset, one.data(), one.size());
                    mine += Xxh3Digest(one)[0];
                }
            }
            sum += mine;
        };
    });
    return sum;
}

std::int64_t PictureTotal(const std::filesystem::path& root) {
    std::int64_t total = 0;
    for (int set = 0; set < kDataSetCount; ++set) {
        const auto index = root / demo::kSampleArchiveNames[static_cast<std::size_t>(4 * set)];
        total += static_cast<std::int64_t>(std::filesystem::file_size(index) / kIndexRecordSize);
    }
    return total;
}

// One round: compare of the two folders, compare of a snapshot of the old
// one with the new folder, and both installations' archives read once.
// Wall clock, default jobs.
void BM_CompareLargeInstallations(benchmark::State& state) {
    const auto snapshot = Scratch("compare-old.snap");
    Snapshot(Old().root, snapshot);
    New();
    std::vector<char> buffer(1 << 20);
    RunRounds(state,
              {{"folders", [] {
                    if (Compare(Old().root, New().root) != 1) throw std::runtime_error("compare failed");
                }},
               {"snapshot", [&] {
                    if (Compare(snapshot, New().root) != 1) throw std::runtime_error("compare failed");
                }},
               {"read_both", [&] { benchmark::DoNotOptimize(ReadArchives(Old().root, buffer) + ReadArchives(New().root, buffer)); }},
               {"digest_new", [] { benchmark::DoNotOptimize(DigestRecords(New().root)); }}},
              {{"folders", "read_both"}, {"snapshot", "read_both"}, {"digest_new", "read_both"}}, Clock::Wall, 0.0);
    const double pictures = static_cast<double>(PictureTotal(Old().root));
    state.counters["snapshot_bytes_per_picture"] = static_cast<double>(std::filesystem::file_size(snapshot)) / pictures;
    for (const char* name : {"folders", "snapshot", "read_both", "digest_new"}) {
        const auto rate = state.counters.find(std::string(name) + "_rate");
        if (rate != state.counters.end() && rate->second.value > 0)
            state.counters[std::string(name) + "_ms"] = 1000.0 / rate->second.value;
    }
    std::filesystem::remove(snapshot);
}
BENCHMARK(BM_CompareLargeInstallations)->Iterations(15)->UseRealTime()->Unit(benchmark::kMillisecond);

// One round: a snapshot of a whole installation (5 000 base pictures and
// the other editions), and every picture of it exported as BMP files in
// batches of the largest count --count takes, into an emptied folder.
void BM_SnapshotAgainstBmpExport(benchmark::State& state) {
    static Installation installation("snapshot-bmp", 5000, 0);
    const auto snapshot = Scratch("snapshot-bmp.snap");
    const auto out = Scratch("snapshot-bmp-out");
    auto exportAll = [&] {
        for (int set = 0; set < kDataSetCount; ++set) {
            const auto index = installation.root / demo::kSampleArchiveNames[static_cast<std::size_t>(4 * set)];
            const auto count = static_cast<std::int32_t>(std::filesystem::file_size(index) / kIndexRecordSize);
            for (std::int32_t from = 0; from < count; from += 5000) {
                cli::ExportPicturesOptions options;
                options.gameFolder = installation.root.string();
                options.dataset = set;
                options.from = from;
                options.count = "5000";
                options.out = out.string();
                NullBuffer buffer;
                std::ostream sink(&buffer);
                // The sample's damaged pictures end a batch early; the
                // pictures after them are few and are left out alike.
                cli::RunExportPictures(options, sink, sink, false);
            }
        }
    };
    RunRounds(state,
              {{"snapshot", [&] { Snapshot(installation.root, snapshot); }, 1},
               {"bmp", exportAll, 1, [&] {
                    std::filesystem::remove_all(out);
                    std::filesystem::create_directories(out);
                }}},
              {{"snapshot", "bmp"}}, Clock::Wall, 0.0);
    std::filesystem::remove_all(out);
    std::filesystem::remove(snapshot);
}
BENCHMARK(BM_SnapshotAgainstBmpExport)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

// Peak memory of kavelo-cli compare of two folders, and of a snapshot of
// the older with the newer, run as a child, on installations of 10 000 and
// of 100 000 base pictures: the growth per picture between them.
void BM_ComparePeakMemory(benchmark::State& state) {
    static Installation smallOld("peak-old", 10000, 0);
    static Installation smallNew("peak-new", 10000, 300);
    const auto smallSnapshot = Scratch("peak-old.snap");
    const auto largeSnapshot = Scratch("peak-large-old.snap");
    Snapshot(smallOld.root, smallSnapshot);
    Snapshot(Old().root, largeSnapshot);
    // The least peak of five runs each, on two threads: with a thread per
    // core (fifteen here), which threads happen to take a stretch moved the
    // peak by megabytes either way, more than 90 000 pictures did.
    constexpr int kRuns = 5;
    auto leastPeak = [&](const std::filesystem::path& before, const std::filesystem::path& after) {
        double least = 0;
        for (int run = 0; run < kRuns; ++run) {
            const ChildRun child =
                RunChild(KAVELO_CLI, {"compare", "--jobs", "2", before.string(), after.string()});
            if (child.exitStatus != 1) state.SkipWithError("compare failed");
            least = run == 0 ? child.peakMiB : std::min(least, child.peakMiB);
        }
        return least;
    };
    const double pictures = static_cast<double>(PictureTotal(Old().root) - PictureTotal(smallOld.root));
    for (auto _ : state) {
        const double small = leastPeak(smallOld.root, smallNew.root);
        const double large = leastPeak(Old().root, New().root);
        state.counters["small_MiB"] = small;
        state.counters["large_MiB"] = large;
        state.counters["bytes_per_picture"] = (large - small) * 1024 * 1024 / pictures;
        const double smallAgainst = leastPeak(smallSnapshot, smallNew.root);
        const double largeAgainst = leastPeak(largeSnapshot, New().root);
        state.counters["snapshot_small_MiB"] = smallAgainst;
        state.counters["snapshot_large_MiB"] = largeAgainst;
        state.counters["snapshot_bytes_per_picture"] = (largeAgainst - smallAgainst) * 1024 * 1024 / pictures;
    }
    std::filesystem::remove(smallSnapshot);
    std::filesystem::remove(largeSnapshot);
}
BENCHMARK(BM_ComparePeakMemory)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kavelo::bench
