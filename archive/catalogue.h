#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "archive_table.h"
#include "data_set.h"
#include "hint_log.h"
#include "path_match.h"

namespace kavelo {

// The file-name patterns of the sixteen archives, relative to the game's BIN
// folder, in ArchiveTable order.
inline constexpr std::array<const char*, 16> kArchivePatterns = {
    "GraphicInfo_*.bin",           "Graphic_*.bin",           "AnimeInfo_*.bin",           "Anime_*.bin",
    "GraphicInfoEx_*.bin",         "GraphicEx_*.bin",         "AnimeInfoEx_*.bin",         "AnimeEx_*.bin",
    "GraphicInfoV3_*.bin",         "GraphicV3_*.bin",         "AnimeInfoV3_*.bin",         "AnimeV3_*.bin",
    "PUK2/GraphicInfo_PUK2_*.bin", "PUK2/Graphic_PUK2_*.bin", "PUK2/AnimeInfo_PUK2_*.bin", "PUK2/Anime_PUK2_*.bin",
};

inline constexpr const char* kSettingsFileName = "Kavelo.ini";
inline constexpr const char* kBinFolder = "BIN";
// The program's folder inside the user's configuration folder.
inline constexpr const char* kConfigSubfolder = "kavelo";

// Where the settings file is read and written: in the current folder when
// one is there (it always wins), else in the user's configuration folder
// (kavelo/Kavelo.ini under it), so that a program started from a menu or
// another folder finds the game folder too. An empty configuration folder
// leaves the file in the current folder.
std::filesystem::path SettingsFileLocation(const std::filesystem::path& currentFolder,
                                           const std::filesystem::path& configFolder);
// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute
// path, else $HOME/.config; empty when neither is known.
std::filesystem::path UserConfigFolder();

// Appends the platform separator to a non-empty folder that lacks it (on
// Windows a final '/' counts as one).
// Nothing else changes: no trimming, no check that the folder exists.
std::string NormaliseFolder(std::string folder);

// The game folder setting and the resolution of its archive files. The
// settings page owns one; it fills the sheet's ArchiveTable and reports
// problems in its HintLog.
class GameFolder {
public:
    explicit GameFolder(ArchiveTable& table) : table_(table) {}

    // Reads the first line of the settings file into the folder setting and
    // normalises it. A missing or unreadable file leaves the setting empty.
    void ReadSettings(const std::filesystem::path& file = kSettingsFileName);
    // Writes the setting and a line break; false when the file could not be
    // written (the caller tells the user).
    bool WriteSettings(const std::filesystem::path& file = kSettingsFileName) const;

    void BuildPatternList();
    // Opens folder as the settings page does: the setting normalised, the
    // pattern list built (the first time), the table made anew with one closed entry per
    // pattern, then the resolution pass below.
    void Open(const std::string& folder);
    // The resolution pass: opens every edition whose four archive files are
    // found and can be opened, leaves the others closed, and names every
    // missing or unopenable file in the HintLog, one line each. A folder
    // with no archive at all gets one line, for the first file looked for.
    void OpenArchives();

    const std::string& folder() const { return folder_; }
    void set_folder(std::string folder) { folder_ = std::move(folder); }
    const std::vector<std::string>& patterns() const { return patterns_; }
    HintLog& hints() { return hints_; }
    const HintLog& hints() const { return hints_; }
    ArchiveTable& table() { return table_; }

    // The folder that relative names resolve against: the setting, or the
    // current directory when it is empty.
    std::filesystem::path Root() const;
    // The text a search path is shown with: folder + BIN + separator + pattern.
    std::string SearchPathText(const std::string& relative) const;

private:
    struct EntryFailure {
        ArchiveMessage code;  // missing (no file matched), or found but would not open
        std::string path;     // the search path or the file's full path
        std::uint32_t entry;  // of the archive table
    };
    // Closes entry i and opens it on its pattern's first match.
    std::optional<EntryFailure> OpenEntry(std::uint32_t i, FolderListings& listings);

    ArchiveTable& table_;
    std::string folder_;
    std::vector<std::string> patterns_;
    HintLog hints_;
};

}  // namespace kavelo
