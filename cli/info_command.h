#pragma once

#include <ostream>
#include <string>

namespace kavelo::cli {

struct InfoOptions {
    std::string gameFolder;
    bool json = false;
};

// Prints the catalogue of a game folder: the hint lines, and per edition
// which archive files are open and how many pictures it has.
int RunInfo(const InfoOptions& options, std::ostream& out);

}  // namespace kavelo::cli
