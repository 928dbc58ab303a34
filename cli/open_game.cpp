/*
 * Writes the messages a command shows when a game folder cannot be used: the collected hints, or
 * that the path is missing or not a folder.
 */
#include "open_game.h"

#include <system_error>

#include "cli_texts.h"
#include "native_path.h"

namespace kavelo::cli {

void PrintHints(const GameFolder& game, std::ostream& err) {
    for (const auto& line : game.hints().lines()) err << "  " << line << '\n';
}

bool GameFolderThere(std::filesystem::path root, std::ostream& err) {
    // Asked with its final separator, a file would pass for missing.
    if (!root.has_filename()) root = root.parent_path();
    // With an error code the file system calls do not throw; a path that cannot be examined is
    // reported as missing.
    std::error_code error;
    if (std::filesystem::is_directory(root, error)) return true;
    const std::string folder = Utf8FromPath(root);
    err << kProgramName << ": "
        << (std::filesystem::exists(root, error)
                ? Say("%1不是文件夹", "%1不是文件夾", "%1 is not a folder", {folder})
                : Say("游戏文件夹%1不存在", "遊戲文件夾%1不存在", "the game folder %1 does not exist", {folder}))
        << '\n';
    return false;
}

}  // namespace kavelo::cli
