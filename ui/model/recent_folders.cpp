#include "recent_folders.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "catalogue.h"
#include "native_path.h"

namespace kavelo::viewer {

std::string AbsoluteFolder(const std::string& folder) {
    if (folder.empty()) return folder;
    std::filesystem::path path = PathFromUtf8(folder);
    // A path from a root ("/games", and on Windows "\\games" or "C:\games")
    // stays as it is; "games" or "C:games" are taken from the current folder.
    if (!path.has_root_directory()) {
        std::error_code error;
        const std::filesystem::path whole = std::filesystem::absolute(path, error);
        if (!error) path = whole.lexically_normal();
    }
    return NormaliseFolder(Utf8FromPath(path));
}

std::vector<std::string> WithRecentFolder(std::vector<std::string> recent, const std::string& folder) {
    const std::string wanted = AbsoluteFolder(folder);
    std::vector<std::string> result;
    if (!wanted.empty()) result.push_back(wanted);
    for (const std::string& entry : recent) {
        const std::string normal = NormaliseFolder(entry);
        if (normal.empty() || std::find(result.begin(), result.end(), normal) != result.end()) continue;
        result.push_back(normal);
    }
    if (result.size() > kMaxRecentFolders) result.resize(kMaxRecentFolders);
    return result;
}

}  // namespace kavelo::viewer
