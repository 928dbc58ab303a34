// kavelo-demo OUTDIR [--scale N] [--pictures N]: writes a sample game installation.
#include <CLI/CLI.hpp>

#include <iostream>

#include "sample_game.h"

// Options left out keep the values SampleOptions starts with.
int main(int argc, char** argv) {
    CLI::App app{"Writes a sample game installation for Kavelo"};
    std::string out;
    kavelo::demo::SampleOptions options;
    app.add_option("OUTDIR", out, "Folder to write the installation into")->required();
    app.add_option("--scale", options.scale, "Multiplies the number of pictures and animations")
        ->check(CLI::Range(1, 1000));
    app.add_option("--pictures", options.basePictures,
                   "At least this many pictures in the base edition, e.g. 100000 for a large installation")
        ->check(CLI::Range(0, 1000000));
    app.add_option("--redrawn", options.redrawnTiles,
                   "Of the map tiles --pictures adds, this many drawn differently (to compare two installations)")
        ->check(CLI::Range(0, 1000000));
    // This macro returns from main itself on a parse error or a help request, so nothing is
    // written unless the arguments pass their range checks.
    CLI11_PARSE(app, argc, argv);
    // A failure, such as WriteFile throwing, ends as one line on stderr and exit code 1; files
    // already written stay.
    try {
        kavelo::demo::WriteSampleGame(out, options);
    } catch (const std::exception& error) {
        std::cerr << "kavelo-demo: " << error.what() << '\n';
        return 1;
    }
    // Printed only after success, so stdout holds just the folder.
    std::cout << out << '\n';
    return 0;
}
