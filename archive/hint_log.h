#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "archive_messages.h"

namespace kavelo {

// The settings page's status lines. They are kept as messages and rendered
// when asked for, so that they follow a change of language; the lines come
// in ascending order of their text (the list that shows them sorts), not in
// order of arrival.
class HintLog {
public:
    struct Entry {
        ArchiveMessage code;
        std::vector<std::string> args;
        // The archive table's entry the line is about, when it is about one.
        std::optional<std::uint32_t> archive;
    };

    void Clear() { entries_.clear(); }
    // The messages in order of arrival.
    const std::vector<Entry>& entries() const { return entries_; }
    void Add(ArchiveMessage code, std::vector<std::string> args = {},
             std::optional<std::uint32_t> archive = std::nullopt) {
        entries_.push_back({code, std::move(args), archive});
    }
    std::vector<std::string> lines() const { return lines(CurrentLanguage()); }
    std::vector<std::string> lines(Language language) const {
        std::vector<std::string> out;
        out.reserve(entries_.size());
        for (const auto& entry : entries_) out.push_back(MessageText(entry.code, entry.args, language));
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    std::vector<Entry> entries_;
};

}  // namespace kavelo
