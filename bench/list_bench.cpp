// kavelo-cli list on an edition of 100 000 pictures, with and without a
// filter, against the floor of any listing: reading the index file once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench_data.h"
#include "list_command.h"
#include "paired.h"
#include "sample_game.h"

namespace kavelo::bench {
namespace {

constexpr int kLargeEditionPictures = 100000;

// A stream that counts what it is given and keeps nothing, standing in for
// stdout redirected to a file.
class CountingBuffer : public std::streambuf {
public:
    std::size_t bytes = 0;

protected:
    std::streamsize xsputn(const char*, std::streamsize n) override {
        bytes += static_cast<std::size_t>(n);
        return n;
    }
    int_type overflow(int_type c) override {
        ++bytes;
        return c;
    }
};

void List(const char* where, bool csv) {
    cli::ListOptions options;
    options.gameFolder = InstallationWithPictures(kLargeEditionPictures).string();
    options.dataset = 0;
    options.csv = csv;
    if (where != nullptr) {
        options.where = where;
        options.whereGiven = true;
    }
    CountingBuffer buffer;
    std::ostream out(&buffer), err(&buffer);
    if (cli::RunList(options, out, err) != 0) throw std::runtime_error("list failed");
    benchmark::DoNotOptimize(buffer.bytes);
}

void ReadIndexOnce() {
    const auto path = InstallationWithPictures(kLargeEditionPictures) / demo::kSampleArchiveNames[0];
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) throw std::runtime_error("cannot open the index");
    std::vector<char> bytes(static_cast<std::size_t>(std::filesystem::file_size(path)));
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), in);
    std::fclose(in);
    benchmark::DoNotOptimize(got);
}

// One round: the table, CSV, a filter that finds one picture, a filter
// that keeps about half, and one read of the index file. Wall clock: a
// listing waits for the file system as much as it computes.
void BM_ListLargeEdition(benchmark::State& state) {
    InstallationWithPictures(kLargeEditionPictures);
    RunRounds(state,
              {{"list", [] { List(nullptr, false); }},
               {"csv", [] { List(nullptr, true); }},
               {"where_one", [] { List("mapNumber=12000", false); }},
               {"where_half", [] { List("width>=64 or index=0..49999", false); }},
               {"read_index", [] { ReadIndexOnce(); }}},
              {{"list", "read_index"}, {"where_one", "read_index"}, {"where_half", "read_index"}}, Clock::Wall, 0.0);
    // Milliseconds per listing, for the figures.
    for (const char* name : {"list", "csv", "where_one", "where_half", "read_index"}) {
        const auto rate = state.counters.find(std::string(name) + "_rate");
        if (rate != state.counters.end() && rate->second.value > 0)
            state.counters[std::string(name) + "_ms"] = 1000.0 / rate->second.value;
    }
}
BENCHMARK(BM_ListLargeEdition)->Iterations(9)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kavelo::bench
