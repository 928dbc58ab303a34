/*
 * Finds files whose names may differ in letter case from the ones asked for. Resolving a path
 * walks it component by component, each step searching one folder's listing with the wildcard
 * matcher. A listing object passed in is handed down through every step, so a folder visited again
 * is not read from disk again; entries created or removed after that first reading go unnoticed.
 */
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
            // The star first stands for nothing; its place and the name's are kept for a retry.
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            // Lets the last star take one character more and retries. With "*.cgp" and "a.b.cgp",
            // the first '.' fits but 'c' fails on 'b', so the star grows to "a.b" and the rest
            // matches.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

const std::vector<FolderListings::Entry>& FolderListings::Of(const std::filesystem::path& folder) {
    // The entry is made before the folder is read, so one that cannot be listed stays recorded as
    // empty and is not tried again.
    const auto [at, added] = listed_.try_emplace(folder);
    if (!added) return at->second;
    std::error_code error;
    std::filesystem::directory_iterator it(folder.empty() ? std::filesystem::path(".") : folder, error);
    if (error) return at->second;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
        if (error) break;
        std::error_code kindError;
        at->second.push_back({Utf8FromPath(it->path().filename()), it->is_directory(kindError)});
    }
    return at->second;
}

std::optional<std::filesystem::path> FindNoCase(const std::filesystem::path& folder,
                                                std::string_view pattern, bool directoriesOnly,
                                                FolderListings* listings) {
    FolderListings once;
    std::optional<std::string> best;
    for (const FolderListings::Entry& entry : (listings != nullptr ? *listings : once).Of(folder)) {
        if (!MatchesNoCase(pattern, entry.name)) continue;
        if (directoriesOnly && !entry.directory) continue;
        // Directory order is unspecified; keeping the smallest name makes the choice repeatable.
        if (!best || entry.name < *best) best = entry.name;
    }
    if (!best) return std::nullopt;
    return folder / PathFromUtf8(*best);
}

std::optional<std::filesystem::path> ResolveNoCase(const std::filesystem::path& root,
                                                   const std::filesystem::path& relative,
                                                   FolderListings* listings) {
    std::filesystem::path current = root;
    auto part = relative.begin();
    while (part != relative.end()) {
        const auto next = std::next(part);
        const bool last = next == relative.end();
        // Every component but the last must be a folder. An empty relative path never gets here
        // and yields the root itself.
        auto found = FindNoCase(current, Utf8FromPath(*part), !last, listings);
        if (!found) return std::nullopt;
        current = *found;
        part = next;
    }
    return current;
}

}  // namespace kavelo
