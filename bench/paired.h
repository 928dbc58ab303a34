#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace kavelo::bench {

// Which clock times a contender. Single-threaded work in the process is
// timed by the CPU time of its thread, which other programs on a busy
// machine disturb far less than the wall clock; work on several threads,
// and whatever waits for the file system, by the wall clock.
enum class Clock { ThreadCpu, Wall };

inline double Now(Clock clock) {
    timespec now{};
    clock_gettime(clock == Clock::ThreadCpu ? CLOCK_THREAD_CPUTIME_ID : CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One of the things compared: run does the work once, on units units
// (bytes, pixels, items); prepare, when given, runs untimed before each run.
struct Contender {
    std::string name;
    std::function<void()> run;
    std::int64_t units = 1;
    std::function<void()> prepare = nullptr;
};

// "measured_vs_reference": how many times faster measured runs than
// reference, the median over the rounds of their times side by side.
struct PairedRatio {
    std::string measured;
    std::string reference;
};

// Runs the contenders in turn, one round per benchmark iteration, so that
// every comparison is between runs a few microseconds (or, for batches, a
// second) apart: a machine that gets busier or quieter meanwhile slows both
// alike. Within a round each contender runs often enough to take about
// minRoundSeconds. Counters: "<name>_rate" (units per second over all its
// runs) and "<measured>_vs_<reference>" for each ratio.
inline void RunRounds(benchmark::State& state, std::vector<Contender> contenders, const std::vector<PairedRatio>& ratios,
                      Clock clock, double minRoundSeconds) {
    const std::size_t n = contenders.size();
    std::vector<std::int64_t> repeats(n, 1);
    // Calibration: one untimed run of each, also warming caches and files.
    for (std::size_t k = 0; k < n; ++k) {
        if (contenders[k].prepare) contenders[k].prepare();
        const double start = Now(clock);
        contenders[k].run();
        const double once = std::max(Now(clock) - start, 1e-9);
        repeats[k] = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(minRoundSeconds / once)));
    }
    std::vector<double> total(n, 0.0);
    std::vector<std::int64_t> runs(n, 0);
    std::vector<std::vector<double>> perRun(n);  // seconds per run, one entry per round
    for (auto _ : state) {
        for (std::size_t k = 0; k < n; ++k) {
            double seconds = 0;
            if (contenders[k].prepare) {
                for (std::int64_t r = 0; r < repeats[k]; ++r) {
                    contenders[k].prepare();
                    const double start = Now(clock);
                    contenders[k].run();
                    seconds += Now(clock) - start;
                }
            } else {
                // One reading of the clock for the whole round: it costs
                // more than a memcpy of a sprite.
                const double start = Now(clock);
                for (std::int64_t r = 0; r < repeats[k]; ++r) contenders[k].run();
                seconds = Now(clock) - start;
            }
            total[k] += seconds;
            runs[k] += repeats[k];
            perRun[k].push_back(seconds / static_cast<double>(repeats[k]));
        }
    }
    auto index = [&](const std::string& name) {
        for (std::size_t k = 0; k < n; ++k)
            if (contenders[k].name == name) return k;
        return n;
    };
    for (std::size_t k = 0; k < n; ++k)
        if (total[k] > 0)
            state.counters[contenders[k].name + "_rate"] =
                static_cast<double>(runs[k]) * static_cast<double>(contenders[k].units) / total[k];
    for (const PairedRatio& ratio : ratios) {
        const std::size_t m = index(ratio.measured);
        const std::size_t r = index(ratio.reference);
        if (m == n || r == n || perRun[m].empty()) continue;
        std::vector<double> values;
        for (std::size_t i = 0; i < perRun[m].size(); ++i)
            if (perRun[m][i] > 0) values.push_back(perRun[r][i] / perRun[m][i]);
        if (values.empty()) continue;
        std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
        state.counters[ratio.measured + "_vs_" + ratio.reference] = values[values.size() / 2];
    }
}

}  // namespace kavelo::bench
