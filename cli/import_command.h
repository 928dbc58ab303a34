#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace kavelo::cli {

struct ImportOptions {
    std::string gameFolder;
    int dataset = 0;
    std::string prefix = "KV";
    bool nearest = false;
    bool dryRun = false;
    std::string out;            // --out: a new installation; empty: in place
    std::string palette;        // empty: the first palette file in sorted order
    std::vector<std::string> paths;
};

struct RestoreOptions {
    std::string gameFolder;
    std::string backup;         // empty: the latest
    bool list = false;
};

// Register the subcommands "import" and "restore" with their options.
CLI::App* AddImportCommand(CLI::App& app, ImportOptions& options);
CLI::App* AddRestoreCommand(CLI::App& app, RestoreOptions& options);

// Import: what changes on out, one line a picture, then the summary;
// problems on err. Exit status 0 when the import was written (or, with
// --dry-run, checked), 1 when a failure stopped it before any byte was
// written.
int RunImport(const ImportOptions& options, std::ostream& out, std::ostream& err);
// Restore: exit status 0 when the installation is back as the backup
// found it, 1 otherwise.
int RunRestore(const RestoreOptions& options, std::ostream& out, std::ostream& err);

}  // namespace kavelo::cli
