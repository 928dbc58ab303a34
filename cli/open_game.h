#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>

#include "archive_table.h"
#include "catalogue.h"
#include "palette.h"

namespace kavelo::cli {

// A game folder resolved as the settings page resolves it, without touching
// "Kavelo.ini": the setting normalised, the sixteen archives opened, the
// HintLog filled. The global palette is left to the command.
struct OpenGame {
    explicit OpenGame(const std::string& folder) : game(table) { game.Open(folder); }
    ArchiveTable table;
    GameFolder game;
    Palette global;
};

// The HintLog's lines on err, indented.
void PrintHints(const GameFolder& game, std::ostream& err);

// False, with a message on err, when the folder the command line names is
// not there or is no folder: then its archives were never looked for, and
// the user should hear that rather than that they are not open.
// root: as GameFolder::Root() gives it.
bool GameFolderThere(std::filesystem::path root, std::ostream& err);

// The root of the game folder the command line names, found as OpenGame
// finds it but without opening an archive (restore replaces the files they
// would hold open).
inline std::filesystem::path GameRootOf(const std::string& folder) {
    ArchiveTable table;
    GameFolder game(table);
    game.set_folder(NormaliseFolder(folder));
    return game.Root();
}

}  // namespace kavelo::cli
