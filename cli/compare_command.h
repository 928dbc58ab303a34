#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace CLI {
class App;
}

namespace kavelo::cli {

struct SnapshotOptions {
    std::string gameFolder;
    int dataset = -1;            // -1: every edition
    std::string out;
    std::string palette;         // empty: the first palette file in sorted order
    std::int32_t jobs = 0;       // 0: one per core
    bool pictures = false;       // keep the pictures themselves too
};

struct CompareOptions {
    std::string oldSide;         // a game folder or a snapshot
    std::string newSide;
    int dataset = -1;            // -1: every edition
    std::string where{};
    bool whereGiven = false;
    bool json = false;
    bool csv = false;
    std::string html{};          // the report's folder; empty: none
    std::string palette{};       // the global palette of both folders
    std::int32_t jobs = 0;
};

// Register "snapshot" and "compare" with their options.
CLI::App* AddSnapshotCommand(CLI::App& app, SnapshotOptions& options);
CLI::App* AddCompareCommand(CLI::App& app, CompareOptions& options);

// snapshot: 0 when written, 1 when it could not be (the reason on err).
int RunSnapshot(const SnapshotOptions& options, std::ostream& out, std::ostream& err);
// compare: like diff, 0 when nothing differs, 1 when something does, 2 on
// an error (a side that cannot be read, a mistake in --where, a report
// that cannot be written).
int RunCompare(const CompareOptions& options, std::ostream& out, std::ostream& err);

}  // namespace kavelo::cli
