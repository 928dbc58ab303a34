#include "recent_folders.h"

#include <algorithm>

#include "catalogue.h"

namespace kavelo::viewer {

std::vector<std::string> WithRecentFolder(std::vector<std::string> recent, const std::string& folder) {
    const std::string wanted = NormaliseFolder(folder);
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
