// The browse page on editions of 100 000 and 200 000 pictures, headless on
// Qt's offscreen platform: the time from choosing the edition to the first
// screen of thumbnails painted, and, in a child process per size, the GUI
// thread's longest stall while the grid scrolls through the whole edition
// a screen at a time as fast as it goes, with the window's peak memory.
// Run with scripts/bench.sh.
#include <QApplication>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench_data.h"
#include "child_process.h"
#include "ctrl_sheet.h"
#include <QComboBox>
#include "widgets/thumbnail_grid.h"
#include "ratio_reporter.h"
#include "sample_game.h"

namespace kavelo::bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 800;
constexpr int kFirstScreenRounds = 15;


// The window on the browse page of an installation, edition chosen.
struct BrowseWindow {
    explicit BrowseWindow(const std::filesystem::path& root)
        : sheet(root / "bench-Kavelo.ini", [&] {
              viewer::LaunchOptions options;
              options.gameFolder = root.string() + "/";
              options.page = viewer::StartPage::Browse;
              return options;
          }()) {
        sheet.resize(kWindowWidth, kWindowHeight);
        sheet.show();
        for (int i = 0; i < 20; ++i) QApplication::processEvents();
    }
    ui::CBrowsePage& page() { return sheet.browsePage(); }
    widgets::ThumbnailGrid& grid() { return *page().grid(); }
    void Choose(DataSet set) {
        auto* list = page().findChild<QComboBox*>(ui::browse_names::kDataSets);
        const int index = list->findData(static_cast<int>(set));
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    // Runs the event loop until a paint found the whole screen ready.
    bool WaitForFullScreen(std::int64_t paintsBefore, Clock::time_point limit) {
        while (grid().completePaints() == paintsBefore && Clock::now() < limit) QApplication::processEvents();
        return grid().completePaints() > paintsBefore;
    }
    ui::CCtrlSheet sheet;
};

// Choosing the large base edition from the drop-down list until its first
// screen of thumbnails is painted; another edition is chosen in between,
// so that every round starts without a thumbnail.
void BM_BrowseFirstScreen(benchmark::State& state) {
    BrowseWindow window(InstallationWithPictures(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        std::vector<double> times;
        for (int round = 0; round < kFirstScreenRounds; ++round) {
            window.Choose(DataSet::Ex);
            window.WaitForFullScreen(window.grid().completePaints(), Clock::now() + std::chrono::seconds(5));
            const std::int64_t before = window.grid().completePaints();
            const auto start = Clock::now();
            window.Choose(DataSet::Base);
            if (!window.WaitForFullScreen(before, start + std::chrono::seconds(10))) {
                state.SkipWithError("the first screen was never painted");
                return;
            }
            times.push_back(Milliseconds(Clock::now() - start));
        }
        std::sort(times.begin(), times.end());
        state.counters["median_ms"] = times[times.size() / 2];
        state.counters["max_ms"] = times.back();
    }
}
BENCHMARK(BM_BrowseFirstScreen)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// In the child: scrolls the whole base edition a screen per step, each
// step handled as the event loop handles input, and writes the longest
// and the median step, the steps and the time taken to the file named.
int ScrollChild(const std::string& root, const std::string& out) {
    BrowseWindow window(root);
    window.Choose(DataSet::Base);
    window.WaitForFullScreen(0, Clock::now() + std::chrono::seconds(10));
    QScrollBar* bar = window.grid().verticalScrollBar();
    std::vector<double> stalls, busy;
    const auto start = Clock::now();
    while (bar->value() < bar->maximum()) {
        const auto stepStart = Clock::now();
        const double cpuStart = ThreadCpuMs();
        bar->setValue(bar->value() + bar->pageStep());
        QApplication::processEvents();
        stalls.push_back(Milliseconds(Clock::now() - stepStart));
        busy.push_back(ThreadCpuMs() - cpuStart);
    }
    const double total = Milliseconds(Clock::now() - start);
    // What the workers still deliver for the last screen, too.
    window.WaitForFullScreen(window.grid().completePaints(), Clock::now() + std::chrono::seconds(5));
    std::sort(stalls.begin(), stalls.end());
    std::sort(busy.begin(), busy.end());
    if (stalls.empty()) return 1;
    std::ofstream file(out);
    file << stalls.back() << ' ' << stalls[stalls.size() / 2] << ' ' << stalls.size() << ' ' << total << ' '
         << window.grid().cacheBytes() << ' ' << busy.back() << ' ' << busy[busy.size() / 2] << ' '
         << busy[busy.size() * 99 / 100] << '\n';
    return file ? 0 : 1;
}

std::string g_self;

void BM_BrowseScroll(benchmark::State& state) {
    const int pictures = static_cast<int>(state.range(0));
    const std::filesystem::path& root = InstallationWithPictures(pictures);
    const std::filesystem::path out = root / "scroll.txt";
    for (auto _ : state) {
        const ChildRun run = RunChild(g_self, {"--scroll-child", root.string(), out.string()});
        double longest = 0, median = 0, steps = 0, total = 0, cache = 0, busiest = 0, busyMedian = 0, busy99 = 0;
        std::ifstream(out) >> longest >> median >> steps >> total >> cache >> busiest >> busyMedian >> busy99;
        if (run.exitStatus != 0 || steps == 0) {
            state.SkipWithError("the scrolling window did not finish");
            return;
        }
        state.counters["longest_stall_ms"] = longest;
        state.counters["median_step_ms"] = median;
        state.counters["steps"] = steps;
        state.counters["total_ms"] = total;
        state.counters["peak_mib"] = run.peakMiB;
        state.counters["cache_mib"] = cache / (1 << 20);
        state.counters["longest_step_cpu_ms"] = busiest;
        state.counters["median_step_cpu_ms"] = busyMedian;
        state.counters["p99_step_cpu_ms"] = busy99;
    }
}
BENCHMARK(BM_BrowseScroll)->Arg(100000)->Arg(200000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kavelo::bench

int main(int argc, char** argv) {
    // Before anything grows: the children's peak memory is their own.
    kavelo::bench::StartLauncher();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && std::string(argv[1]) == "--scroll-child") {
        int qtArgc = 1;
        QApplication qt(qtArgc, argv);
        return kavelo::bench::ScrollChild(argv[2], argv[3]);
    }
    kavelo::bench::g_self = std::filesystem::canonical("/proc/self/exe").string();
    QApplication qt(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    using kavelo::bench::RatioReporter;
    RatioReporter reporter(
        {
            {"browse: choosing a 100 000-picture edition to its first screen of thumbnails, median",
             "BM_BrowseFirstScreen/100000", "median_ms", "ms", 1, 150},
            {"browse: first screen, slowest of 15", "BM_BrowseFirstScreen/100000", "max_ms", "ms"},
            {"browse: longest GUI-thread stall scrolling 100 000 pictures", "BM_BrowseScroll/100000",
             "longest_stall_ms", "ms", 1, 16},
            {"browse: median scroll step, 100 000 pictures", "BM_BrowseScroll/100000", "median_step_ms", "ms"},
            {"browse: GUI thread's own CPU time in its longest scroll step, 100 000 pictures",
             "BM_BrowseScroll/100000", "longest_step_cpu_ms", "ms", 1, 16},
            {"browse: GUI thread's CPU time per scroll step, 99th percentile, 100 000 pictures",
             "BM_BrowseScroll/100000", "p99_step_cpu_ms", "ms"},
            {"browse: peak memory scrolling 100 000 pictures", "BM_BrowseScroll/100000", "peak_mib", "MiB", 1, 300},
            {"browse: longest GUI-thread stall scrolling 200 000 pictures", "BM_BrowseScroll/200000",
             "longest_stall_ms", "ms", 1, 16},
            {"browse: GUI thread's own CPU time in its longest scroll step, 200 000 pictures",
             "BM_BrowseScroll/200000", "longest_step_cpu_ms", "ms", 1, 16},
            {"browse: peak memory scrolling 200 000 pictures", "BM_BrowseScroll/200000", "peak_mib", "MiB", 1, 300},
        },
        {});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
