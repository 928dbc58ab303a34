#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kavelo::viewer {

// How many recently used game folders the settings page offers.
inline constexpr std::size_t kMaxRecentFolders = 8;

// The folder as a path from the root, with its trailing separator: a
// relative one is taken from the current folder, so that it still names
// the same folder when Kavelo runs from another. Empty stays empty.
std::string AbsoluteFolder(const std::string& folder);

// The list with folder (made absolute) first: an earlier entry of the same
// folder (with or without its trailing separator) is dropped, empty folders
// are not kept, and the oldest entries fall off beyond kMaxRecentFolders.
std::vector<std::string> WithRecentFolder(std::vector<std::string> recent, const std::string& folder);

}  // namespace kavelo::viewer
