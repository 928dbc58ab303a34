#include <benchmark/benchmark.h>

#include "ratio_reporter.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    using kavelo::bench::RatioReporter;
    RatioReporter reporter({
        {"decode typical sprite vs memcpy", "BM_DecodeSprite", "BM_MemcpySprite"},
        {"decode large runs vs memcpy", "BM_DecodeLargeRuns", "BM_MemcpyLargeRuns"},
        {"decode raw record vs memcpy", "BM_DecodeRaw", "BM_MemcpyRaw"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
