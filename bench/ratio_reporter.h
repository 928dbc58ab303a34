#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kavelo::bench {

// A figure of the summary: a counter of one benchmark shown in a unit
// (value / divisor), optionally with an upper bound as its goal.
struct Figure {
    std::string title;
    std::string benchmark;  // function name, "/argument" when it has one
    std::string counter;
    std::string unit;
    double divisor = 1.0;
    double maximum = 0.0;  // goal: the value stays below it; 0: no goal
};

// A ratio of the summary: a "<measured>_vs_<reference>" counter of one
// benchmark (see paired.h), with a lower bound as its goal.
struct Ratio {
    std::string title;
    std::string benchmark;
    std::string counter;
    double minimum = 0.0;  // goal: the ratio reaches it; 0: no goal
};

// A console reporter that, at the end of the run, prints every figure and
// every ratio as Markdown tables. On a noisy machine the ratio of two things
// measured side by side is the figure that means something, not the
// absolute time.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter(std::vector<Figure> figures, std::vector<Ratio> ratios)
        : figures_(std::move(figures)), ratios_(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            // The function and its arguments, without the suffixes of its
            // settings (min_time, real_time, iterations).
            const std::string name =
                run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
            for (const auto& [counter, value] : run.counters) counters_[name][counter] = value.value;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n| figure | value | goal |\n| --- | ---: | --- |\n");
        for (const auto& figure : figures_) {
            const double* found = Find(figure.benchmark, figure.counter);
            if (found == nullptr) continue;
            const double value = *found / figure.divisor;
            std::string goal;
            if (figure.maximum > 0)
                goal = "under " + Number("%.0f", figure.maximum) + " " + figure.unit + ": " +
                       (value < figure.maximum ? "met" : "NOT met");
            std::printf("| %s | %s %s | %s |\n", figure.title.c_str(), Number(value >= 1000 ? "%.0f" : "%.3g", value).c_str(),
                        figure.unit.c_str(), goal.c_str());
        }
        std::printf("\n| ratio (how many times faster) | value | goal |\n| --- | ---: | --- |\n");
        for (const auto& ratio : ratios_) {
            const double* found = Find(ratio.benchmark, ratio.counter);
            if (found == nullptr) continue;
            std::string goal;
            if (ratio.minimum > 0)
                goal = "at least " + Number("%.2f", ratio.minimum) + ": " + (*found >= ratio.minimum ? "met" : "NOT met");
            std::printf("| %s | %s | %s |\n", ratio.title.c_str(), Number("%.3g", *found).c_str(), goal.c_str());
        }
        std::fflush(stdout);
    }

private:
    const double* Find(const std::string& benchmark, const std::string& counter) const {
        const auto b = counters_.find(benchmark);
        if (b == counters_.end()) return nullptr;
        const auto c = b->second.find(counter);
        return c == b->second.end() ? nullptr : &c->second;
    }

    static std::string Number(const char* format, double value) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, format, value);
        return buffer;
    }

    std::vector<Figure> figures_;
    std::vector<Ratio> ratios_;
    std::map<std::string, std::map<std::string, double>> counters_;
};

}  // namespace kavelo::bench
