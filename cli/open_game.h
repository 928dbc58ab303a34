#pragma once

#include <cstdint>
#include <string>

#include "archive_table.h"
#include "catalogue.h"
#include "palette.h"

namespace kavelo::cli {

// A game folder resolved as the settings page resolves it, without touching
// "Kavelo.ini": the setting normalised, the sixteen archives opened, the
// HintLog filled. The global palette is left to the command.
struct OpenGame {
    explicit OpenGame(const std::string& folder) : game(table) {
        game.set_folder(NormaliseFolder(folder));
        game.BuildPatternList();
        table.Reset(static_cast<std::uint32_t>(game.patterns().size()));
        game.OpenArchives();
    }
    ArchiveTable table;
    GameFolder game;
    Palette global;
};

}  // namespace kavelo::cli
