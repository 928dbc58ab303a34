#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "batch.h"

// CLI11 stays out of the headers: it is the largest header the command
// line includes, and only the files that declare options need it.
namespace CLI {
class App;
class Validator;
}

namespace kavelo::cli {

// --count: 1 to kMaxBatchCount as the save dialog takes it, or "all" for
// the rest of the DataSet.
std::optional<std::int32_t> ParseCount(const std::string& text);

// --jobs: threads that encode and write the items, 1 to kMaxJobs; by
// default one per core.
inline constexpr std::int32_t kMaxJobs = kMaxBatchJobs;
std::int32_t DefaultJobs();

// --prefix: the start of file names, so without a folder in it ("a/b",
// "../x" would write beside or outside the --out folder).
CLI::Validator PrefixValidator();

// Batches of at least this many items show a progress line on a terminal.
inline constexpr std::int32_t kProgressLineThreshold = 20;

struct ExportPicturesOptions {
    std::string gameFolder;
    int dataset = 0;
    std::int32_t from = 0;       // physical number of the first picture
    std::string count;
    bool gif = false;
    std::string out;             // empty: the current folder
    std::string prefix = kDefaultPrefix;
    std::string palette;         // empty: the first palette file in sorted order
    std::int32_t jobs = DefaultJobs();
    std::string format{};        // "bmp", "gif" or "png"; empty: as gif says
    std::string where{};         // --where: only the pictures that match
    bool whereGiven = false;
    std::string against{};       // --against: the older folder or snapshot the field "status" compares with
};

struct ExportAnimationsOptions {
    std::string gameFolder;
    int dataset = 0;
    std::int32_t from = 0;       // physical number, as the animation page counts
    std::string count;
    std::int32_t direction = 0;
    std::int32_t action = 0;
    bool bmp = false;
    std::string out;
    std::string prefix = kDefaultPrefix;
    std::string palette;
    std::int32_t jobs = DefaultJobs();
    std::string format{};        // "gif", "bmp", "apng", "png" or "sheet"; empty: as bmp says
    std::string where{};         // --where: only the records whose first frame's picture matches
    bool whereGiven = false;
};

// Register the subcommands "export-pictures" and "export-animations" with
// their options and checks; a value out of range is a usage error.
CLI::App* AddExportPicturesCommand(CLI::App& app, ExportPicturesOptions& options);
CLI::App* AddExportAnimationsCommand(CLI::App& app, ExportAnimationsOptions& options);

// Run the batches with the functions the window's pages use. The summary
// goes to out, problems and the progress line (when stderr is a terminal)
// to err. Exit status 0 when the batch ran to its end, 1 when a failure
// ended it or there was nothing to export, 2 for a mistake in --where.
int RunExportPictures(const ExportPicturesOptions& options, std::ostream& out, std::ostream& err, bool terminal);
int RunExportAnimations(const ExportAnimationsOptions& options, std::ostream& out, std::ostream& err, bool terminal);

}  // namespace kavelo::cli
