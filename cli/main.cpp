// kavelo-cli: the catalogue of a game folder and batch export from the
// command line.
#include <CLI/CLI.hpp>

#include <unistd.h>

#include <csignal>

#include <iostream>

#include "export_command.h"
#include "info_command.h"
#include "kavelo_version.h"
#include "list_command.h"

int main(int argc, char** argv) {
    // A file-size limit or a full disk must end a write with an error that
    // names the file, not kill the program halfway through a batch.
    std::signal(SIGXFSZ, SIG_IGN);
    CLI::App app{"Kavelo command-line viewer and exporter"};
    app.set_version_flag("--version", kavelo::kVersion);
    app.require_subcommand(1);
    // A usage error shows the usage of the command it concerns.
    app.failure_message(CLI::FailureMessage::help);

    kavelo::cli::InfoOptions info;
    auto* infoCommand = app.add_subcommand("info", "Show the archives, palettes and counts of a game folder");
    infoCommand->add_option("GAMEDIR", info.gameFolder, "The game's installation folder")->required();
    infoCommand->add_flag("--json", info.json, "Print one JSON object");

    kavelo::cli::ListOptions list;
    auto* listCommand = kavelo::cli::AddListCommand(app, list);

    kavelo::cli::ExportPicturesOptions pictures;
    auto* picturesCommand = kavelo::cli::AddExportPicturesCommand(app, pictures);
    kavelo::cli::ExportAnimationsOptions animations;
    auto* animationsCommand = kavelo::cli::AddExportAnimationsCommand(app, animations);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);
        return code == 0 ? 0 : 2;
    }
    // The progress line is for a person watching, never for a pipe or a log.
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    if (*infoCommand) return kavelo::cli::RunInfo(info, std::cout);
    if (*listCommand) return kavelo::cli::RunList(list, std::cout, std::cerr);
    if (*picturesCommand) return kavelo::cli::RunExportPictures(pictures, std::cout, std::cerr, terminal);
    if (*animationsCommand) return kavelo::cli::RunExportAnimations(animations, std::cout, std::cerr, terminal);
    return 2;
}
