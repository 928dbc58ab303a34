// kavelo-cli: the catalogue of a game folder and batch export from the
// command line.
#include <CLI/CLI.hpp>

#include <iostream>

#include "info_command.h"

int main(int argc, char** argv) {
    CLI::App app{"Kavelo command-line viewer and exporter"};
    app.require_subcommand(1);

    kavelo::cli::InfoOptions info;
    auto* infoCommand = app.add_subcommand("info", "Show the archives, palettes and counts of a game folder");
    infoCommand->add_option("GAMEDIR", info.gameFolder, "The game's installation folder")->required();
    infoCommand->add_flag("--json", info.json, "Print one JSON object");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);
        return code == 0 ? 0 : 2;
    }
    if (*infoCommand) return kavelo::cli::RunInfo(info, std::cout);
    return 2;
}
