#include "catalogue.h"

#include <fstream>
#include <iterator>

#include "path_match.h"

namespace kavelo {

namespace {
constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);
}

std::string NormaliseFolder(std::string folder) {
    if (!folder.empty() && folder.back() != kSeparator) folder.push_back(kSeparator);
    return folder;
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

void GameFolder::WriteSettings(const std::filesystem::path& file) const {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return;
    // The line ends in CR LF, as the settings file always has.
    out << folder_ << "\r\n";
    out.flush();
}

void GameFolder::BuildPatternList() {
    patterns_.insert(patterns_.end(), kArchivePatterns.begin(), kArchivePatterns.end());
}

std::filesystem::path GameFolder::Root() const {
    return folder_.empty() ? std::filesystem::path(".") : std::filesystem::path(folder_);
}

std::string GameFolder::SearchPathText(const std::string& relative) const {
    std::string text = folder_ + kBinFolder + kSeparator;
    for (char c : relative) text.push_back(c == '/' ? kSeparator : c);
    return text;
}

void GameFolder::OpenArchives() {
    hints_.Clear();
    const std::filesystem::path binRelative(kBinFolder);
    for (std::uint32_t i = 0; i < table_.count(); ++i) {
        ArchiveFile& entry = table_.entry(i);
        entry.Close();
        const std::string pattern = i < patterns_.size() ? patterns_[i] : std::string();
        const auto match = ResolveNoCase(Root(), binRelative / pattern);
        std::string failure;
        if (!match) {
            failure = SearchPathText(pattern) + "不存在";
        } else {
            std::error_code error;
            auto full = std::filesystem::absolute(*match, error);
            if (error) full = *match;
            full = full.lexically_normal();
            if (!entry.Open(full)) failure = "打开" + full.string() + "失败";
        }
        if (!failure.empty()) {
            hints_.Add(std::move(failure));
            // The table never mixes two game folders: what a previous pass
            // opened after this entry is closed too.
            for (std::uint32_t j = i + 1; j < table_.count(); ++j) table_.entry(j).Close();
            return;
        }
    }
}

}  // namespace kavelo
