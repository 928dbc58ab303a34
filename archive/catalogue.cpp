#include "catalogue.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "native_path.h"
#include "path_match.h"

namespace kavelo {

namespace {
constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);
}

std::string NormaliseFolder(std::string folder) {
    // On Windows '/' separates folders as well as '\', and already ends one.
    const bool ended = !folder.empty() && (folder.back() == kSeparator || (kSeparator == '\\' && folder.back() == '/'));
    if (!folder.empty() && !ended) folder.push_back(kSeparator);
    return folder;
}

std::filesystem::path SettingsFileLocation(const std::filesystem::path& currentFolder,
                                           const std::filesystem::path& configFolder) {
    const std::filesystem::path local = currentFolder / kSettingsFileName;
    std::error_code error;
    if (configFolder.empty() || std::filesystem::exists(local, error)) return local;
    return configFolder / kConfigSubfolder / kSettingsFileName;
}

std::filesystem::path UserConfigFolder() {
#ifdef _WIN32
    // Where Windows programs keep their settings: %APPDATA%, read wide so
    // that a user name outside the code page survives.
    const wchar_t* appData = ::_wgetenv(L"APPDATA");
    if (appData != nullptr && std::filesystem::path(appData).is_absolute()) return std::filesystem::path(appData);
    return {};
#else
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && std::filesystem::path(xdg).is_absolute()) return xdg;
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return std::filesystem::path(home) / ".config";
    return {};
#endif
}

void GameFolder::ReadSettings(const std::filesystem::path& file) {
    folder_.clear();
    std::ifstream in(file, std::ios::binary);
    if (in) {
        std::string line;
        std::getline(in, line);
        // The file may come from Windows: CR LF reads the same as LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto nul = line.find('\0');
        if (nul != std::string::npos) line.resize(nul);
        folder_ = std::move(line);
    }
    folder_ = NormaliseFolder(std::move(folder_));
}

bool GameFolder::WriteSettings(const std::filesystem::path& file) const {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    // The line ends in CR LF, as the settings file always has.
    out << folder_ << "\r\n";
    out.flush();
    return static_cast<bool>(out);
}

void GameFolder::BuildPatternList() {
    patterns_.insert(patterns_.end(), kArchivePatterns.begin(), kArchivePatterns.end());
}

void GameFolder::Open(const std::string& folder) {
    set_folder(NormaliseFolder(folder));
    // The list is built once: building it again would append it twice.
    if (patterns_.empty()) BuildPatternList();
    table_.Reset(static_cast<std::uint32_t>(patterns_.size()));
    OpenArchives();
}

std::filesystem::path GameFolder::Root() const {
    return folder_.empty() ? std::filesystem::path(".") : PathFromUtf8(folder_);
}

std::string GameFolder::SearchPathText(const std::string& relative) const {
    return NativeSeparators(folder_ + kBinFolder + kSeparator + relative);
}

std::optional<GameFolder::EntryFailure> GameFolder::OpenEntry(std::uint32_t i, FolderListings& listings) {
    ArchiveFile& entry = table_.entry(i);
    entry.Close();
    const std::string pattern = i < patterns_.size() ? patterns_[i] : std::string();
    const auto match = ResolveNoCase(Root(), std::filesystem::path(kBinFolder) / pattern, &listings);
    if (!match) return EntryFailure{ArchiveMessage::ArchiveMissing, SearchPathText(pattern), i};
    std::error_code error;
    auto full = std::filesystem::absolute(*match, error);
    if (error) full = *match;
    full = full.lexically_normal();
    if (!entry.Open(full)) return EntryFailure{ArchiveMessage::ArchiveOpenFailed, NativeSeparators(Utf8FromPath(full)), i};
    return std::nullopt;
}

void GameFolder::OpenArchives() {
    hints_.Clear();
    std::vector<EntryFailure> failures;
    std::uint32_t missing = 0;
    FolderListings listings;  // the folders are listed once for all the files
    // Edition by edition: one missing or unreadable file closes its own
    // edition only, and every file that is not there gets its own line.
    for (std::uint32_t first = 0; first < table_.count(); first += kArchiveKindCount) {
        const std::uint32_t end = std::min<std::uint32_t>(first + kArchiveKindCount, table_.count());
        bool complete = true;
        for (std::uint32_t i = first; i < end; ++i) {
            auto failure = OpenEntry(i, listings);
            if (!failure) continue;
            complete = false;
            if (failure->code == ArchiveMessage::ArchiveMissing) ++missing;
            failures.push_back(std::move(*failure));
        }
        // Half an edition is no edition: the viewers and the exports only
        // ever see editions whose four files are all open.
        if (!complete)
            for (std::uint32_t i = first; i < end; ++i) table_.entry(i).Close();
    }
    // A folder without a single archive is one mistake, not sixteen: it is
    // named by the first file looked for.
    if (missing == table_.count() && !failures.empty()) failures.resize(1);
    for (auto& failure : failures) hints_.Add(failure.code, {std::move(failure.path)}, failure.entry);
}

}  // namespace kavelo
