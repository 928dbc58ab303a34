// The window's batch export against the command line's, and the window's
// start-up, headless on Qt's offscreen platform.
//
// Export of 5 000 pictures selected on the browse page, through the code
// the page runs (ExportSelection: the batch runner's thread, the progress
// window, the reports back to the GUI thread), side by side with kavelo-cli's
// export of the same pictures with the same number of threads; meanwhile the
// GUI thread's longest stretch of its own CPU time between two ticks of a
// timer, and the longest gap between them. And, in a child process, the
// window's start-up on a 100 000-picture installation to its first screen
// of thumbnails, with its peak memory. Run with scripts/bench.sh.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "batch.h"
#include "bench_data.h"
#include "child_process.h"
#include "ctrl_sheet.h"
#include "export_command.h"
#include "paired.h"
#include "ratio_reporter.h"
#include "sample_game.h"
#include "widgets/thumbnail_grid.h"

namespace kavelo::bench {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::int32_t kBatchPictures = 5000;
// The timer whose ticks show how long the GUI thread was held.
constexpr int kTickMs = 2;


void EmptyFolder(const std::filesystem::path& folder) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
}

std::size_t FilesIn(const std::filesystem::path& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}

viewer::LaunchOptions OpenOn(const std::filesystem::path& root, viewer::StartPage page) {
    viewer::LaunchOptions options;
    options.gameFolder = root.string() + "/";
    options.page = page;
    return options;
}

void Choose(QComboBox* list, DataSet set) {
    const int index = list->findData(static_cast<int>(set));
    list->setCurrentIndex(index);
    emit list->activated(index);
}

// The longest stretch the GUI thread spent between two ticks of a timer,
// in its own CPU time and on the wall clock.
struct StallWatch {
    QTimer timer;
    double lastCpu = 0;
    SteadyClock::time_point lastWall;
    double longestCpu = 0;
    double longestGap = 0;
    StallWatch() {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(kTickMs);
        QObject::connect(&timer, &QTimer::timeout, [this] { Tick(); });
    }
    void Start() {
        lastCpu = ThreadCpuMs();
        lastWall = SteadyClock::now();
        timer.start();
    }
    void Tick() {
        const double cpu = ThreadCpuMs();
        const auto wall = SteadyClock::now();
        longestCpu = std::max(longestCpu, cpu - lastCpu);
        longestGap = std::max(longestGap, Milliseconds(wall - lastWall));
        lastCpu = cpu;
        lastWall = wall;
    }
    void Stop() {
        Tick();
        timer.stop();
    }
};

// 5 000 pictures selected on the browse page and saved as BMP, against
// kavelo-cli --from 0 --count 5000 with the same --jobs.
void BM_WindowBatchAgainstCli(benchmark::State& state) {
    const std::filesystem::path& root = InstallationWithPictures(kBatchPictures + 1000);
    const std::filesystem::path windowOut = root / "out-window";
    const std::filesystem::path cliOut = root / "out-cli";
    const std::int32_t jobs = DefaultBatchJobs();

    ui::CCtrlSheet sheet(root / "bench-Kavelo.ini", OpenOn(root, viewer::StartPage::Browse));
    sheet.resize(1280, 800);
    sheet.show();
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    ui::CBrowsePage& page = sheet.browsePage();
    Choose(page.findChild<QComboBox*>(ui::browse_names::kDataSets), DataSet::Base);
    auto* filter = page.findChild<QLineEdit*>(ui::browse_names::kFilter);
    filter->setText(QStringLiteral("index<%1").arg(kBatchPictures));
    page.ApplyFilter();
    page.grid()->setFocus();
    QTest::keyClick(page.grid(), Qt::Key_A, Qt::ControlModifier);
    if (page.model().selectedCount() != kBatchPictures) {
        state.SkipWithError("the selection is not 5000 pictures");
        return;
    }
    for (int i = 0; i < 20; ++i) QApplication::processEvents();

    StallWatch watch;
    Contender window{"window",
                     [&] {
                         watch.Start();
                         page.ExportSelection({windowOut.string() + "/", "KV", 0, 0});
                         sheet.batches().WaitUntilIdle();
                         watch.Stop();
                     },
                     kBatchPictures, [&] { EmptyFolder(windowOut); }};
    Contender cli{"cli",
                  [&] {
                      cli::ExportPicturesOptions options;
                      options.gameFolder = root.string();
                      options.dataset = 0;
                      options.from = 0;
                      options.count = std::to_string(kBatchPictures);
                      options.out = cliOut.string();
                      options.jobs = jobs;
                      std::ostringstream text, problems;
                      if (cli::RunExportPictures(options, text, problems, false) != 0)
                          throw std::runtime_error(problems.str());
                  },
                  kBatchPictures, [&] { EmptyFolder(cliOut); }};
    RunRounds(state, {window, cli}, {{"window", "cli"}}, Clock::Wall, 0.5);
    if (FilesIn(windowOut) != kBatchPictures || FilesIn(cliOut) != kBatchPictures) {
        state.SkipWithError("a batch did not write every picture");
        return;
    }
    state.counters["jobs"] = jobs;
    state.counters["gui_cpu_stall_ms"] = watch.longestCpu;
    state.counters["gui_tick_gap_ms"] = watch.longestGap;
}
BENCHMARK(BM_WindowBatchAgainstCli)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// In the child: the window opened on the browse page of the installation,
// from the start of the process to the first screen of thumbnails of its
// base edition painted; writes the time taken to the file named.
int StartupChild(const std::string& root, const std::string& out, SteadyClock::time_point processStart) {
    int qtArgc = 1;
    char name[] = "kavelo-window-batch-bench";
    char* qtArgv[] = {name, nullptr};
    QApplication qt(qtArgc, qtArgv);
    auto launch = OpenOn(root, viewer::StartPage::Browse);
    launch.dataSet = DataSet::Base;
    ui::CCtrlSheet sheet(std::filesystem::path(root) / "bench-Kavelo.ini", launch);
    sheet.resize(1280, 800);
    sheet.show();
    const auto limit = SteadyClock::now() + std::chrono::seconds(30);
    widgets::ThumbnailGrid& grid = *sheet.browsePage().grid();
    while (grid.completePaints() == 0 && SteadyClock::now() < limit) QApplication::processEvents();
    if (grid.completePaints() == 0) return 1;
    std::ofstream file(out);
    file << Milliseconds(SteadyClock::now() - processStart) << '\n';
    return file ? 0 : 1;
}

std::string g_self;

void BM_WindowStartup(benchmark::State& state) {
    const std::filesystem::path& root = InstallationWithPictures(static_cast<int>(state.range(0)));
    const std::filesystem::path out = root / "startup.txt";
    for (auto _ : state) {
        std::vector<double> times;
        double peak = 0;
        for (int round = 0; round < 5; ++round) {
            const ChildRun run = RunChild(g_self, {"--startup-child", root.string(), out.string()});
            double ms = 0;
            std::ifstream(out) >> ms;
            if (run.exitStatus != 0 || ms <= 0) {
                state.SkipWithError("the window did not start");
                return;
            }
            times.push_back(ms);
            peak = std::max(peak, run.peakMiB);
        }
        std::sort(times.begin(), times.end());
        state.counters["startup_ms"] = times[times.size() / 2];
        state.counters["peak_mib"] = peak;
    }
}
BENCHMARK(BM_WindowStartup)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kavelo::bench

int main(int argc, char** argv) {
    const auto processStart = std::chrono::steady_clock::now();
    // Before anything grows: the children's peak memory is their own.
    kavelo::bench::StartLauncher();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && std::string(argv[1]) == "--startup-child")
        return kavelo::bench::StartupChild(argv[2], argv[3], processStart);
    kavelo::bench::g_self = std::filesystem::canonical("/proc/self/exe").string();
    QApplication qt(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    using kavelo::bench::RatioReporter;
    RatioReporter reporter(
        {
            {"window batch: threads (the command line's default --jobs)", "BM_WindowBatchAgainstCli", "jobs", ""},
            {"window batch of 5 000 pictures: GUI thread's own CPU time, longest between two ticks",
             "BM_WindowBatchAgainstCli", "gui_cpu_stall_ms", "ms", 1, 16},
            {"window batch of 5 000 pictures: longest gap between two ticks of a 2 ms timer",
             "BM_WindowBatchAgainstCli", "gui_tick_gap_ms", "ms"},
            {"window start-up to the first screen of thumbnails, 100 000 pictures, median of 5",
             "BM_WindowStartup/100000", "startup_ms", "ms"},
            {"window peak memory, 100 000 pictures", "BM_WindowStartup/100000", "peak_mib", "MiB"},
        },
        {
            {"window batch against kavelo-cli, 5 000 pictures as BMP, same --jobs (times as fast)",
             "BM_WindowBatchAgainstCli", "window_vs_cli", 0.91},
        });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
