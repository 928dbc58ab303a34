#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace kavelo {

// True when name matches a pattern of '*' and '?' wildcards, ASCII letters
// compared without regard to case (as the game's Windows file search does).
bool MatchesNoCase(std::string_view pattern, std::string_view name);

// The entry of folder whose name matches pattern without regard to case;
// among several matches the first in byte order of the name. With
// directoriesOnly, other kinds of entries are passed over.
std::optional<std::filesystem::path> FindNoCase(const std::filesystem::path& folder,
                                                std::string_view pattern,
                                                bool directoriesOnly = false);

// Resolves a relative path whose every component may differ in letter case
// from what is on disk and whose last component may hold wildcards.
std::optional<std::filesystem::path> ResolveNoCase(const std::filesystem::path& root,
                                                   const std::filesystem::path& relative);

}  // namespace kavelo
