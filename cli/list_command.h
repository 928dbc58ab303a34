#pragma once

#include <ostream>
#include <string>

// CLI11 stays out of the headers: it is the largest header the command
// line includes, and only the files that declare options need it.
namespace CLI {
class App;
}

namespace kavelo::cli {

struct ListOptions {
    std::string gameFolder;
    int dataset = 0;
    std::string where;
    bool whereGiven = false;
    bool json = false;
    bool csv = false;
};

// Registers "list": every picture of an edition with the fields of its
// index record and data header, as a table, CSV or JSON.
CLI::App* AddListCommand(CLI::App& app, ListOptions& options);

// Writes the listing to out, problems to err. Exit status 0 when the
// edition was listed (even if nothing matched), 1 when its picture archives
// are not open, 2 for a mistake in the filter.
int RunList(const ListOptions& options, std::ostream& out, std::ostream& err);

}  // namespace kavelo::cli
