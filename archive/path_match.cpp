#include "path_match.h"

#include <string>
#include <system_error>

#include "native_path.h"

namespace kavelo {

namespace {

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool MatchesNoCase(std::string_view pattern, std::string_view name) {
    // Iterative wildcard match with one backtrack point: linear enough for
    // file names and never recursive.
    std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::optional<std::filesystem::path> FindNoCase(const std::filesystem::path& folder,
                                                std::string_view pattern, bool directoriesOnly) {
    std::error_code error;
    std::filesystem::directory_iterator it(folder.empty() ? std::filesystem::path(".") : folder, error);
    if (error) return std::nullopt;
    std::optional<std::string> best;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
        if (error) break;
        const std::string name = Utf8FromPath(it->path().filename());
        if (!MatchesNoCase(pattern, name)) continue;
        if (directoriesOnly && !it->is_directory(error)) continue;
        if (!best || name < *best) best = name;
    }
    if (!best) return std::nullopt;
    return folder / PathFromUtf8(*best);
}

std::optional<std::filesystem::path> ResolveNoCase(const std::filesystem::path& root,
                                                   const std::filesystem::path& relative) {
    std::filesystem::path current = root;
    auto part = relative.begin();
    while (part != relative.end()) {
        const auto next = std::next(part);
        const bool last = next == relative.end();
        auto found = FindNoCase(current, Utf8FromPath(*part), !last);
        if (!found) return std::nullopt;
        current = *found;
        part = next;
    }
    return current;
}

}  // namespace kavelo
