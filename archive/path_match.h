#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavelo {

// True when name matches a pattern of '*' and '?' wildcards, ASCII letters
// compared without regard to case (as the game's Windows file search does).
bool MatchesNoCase(std::string_view pattern, std::string_view name);

// The entries of folders, each folder listed once: for finding many files
// of one folder tree in a row.
class FolderListings {
public:
    struct Entry {
        std::string name;  // UTF-8
        bool directory = false;
    };
    // The folder's entries; none when it cannot be listed.
    const std::vector<Entry>& Of(const std::filesystem::path& folder);

private:
    std::map<std::filesystem::path, std::vector<Entry>> listed_;
};

// The entry of folder whose name matches pattern without regard to case;
// among several matches the first in byte order of the name. With
// directoriesOnly, other kinds of entries are passed over. With listings,
// the folder is listed there (once for many calls).
std::optional<std::filesystem::path> FindNoCase(const std::filesystem::path& folder,
                                                std::string_view pattern,
                                                bool directoriesOnly = false,
                                                FolderListings* listings = nullptr);

// Resolves a relative path whose every component may differ in letter case
// from what is on disk and whose last component may hold wildcards.
std::optional<std::filesystem::path> ResolveNoCase(const std::filesystem::path& root,
                                                   const std::filesystem::path& relative,
                                                   FolderListings* listings = nullptr);

}  // namespace kavelo
