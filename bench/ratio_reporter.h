#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kavelo::bench {

// A console reporter that, at the end of the run, prints each ratio of two
// benchmarks measured side by side in the same process: on a noisy machine
// the ratio is the figure that means something, not the absolute time.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Ratio {
        std::string title;
        std::string measured;   // benchmark name
        std::string reference;  // benchmark name
    };

    explicit RatioReporter(std::vector<Ratio> ratios) : ratios_(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
            seconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-58s %12s\n", "ratio (time of reference / time measured)", "value");
        for (const auto& ratio : ratios_) {
            const auto m = seconds_.find(ratio.measured);
            const auto r = seconds_.find(ratio.reference);
            if (m == seconds_.end() || r == seconds_.end() || m->second <= 0) continue;
            std::printf("%-58s %12.2f\n", ratio.title.c_str(), r->second / m->second);
        }
        std::fflush(stdout);
    }

private:
    std::vector<Ratio> ratios_;
    std::map<std::string, double> seconds_;
};

}  // namespace kavelo::bench
