#pragma once

#include <algorithm>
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
    void Clear() { entries_.clear(); }
    void Add(ArchiveMessage code, std::vector<std::string> args = {}) {
        entries_.push_back({code, std::move(args)});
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
    struct Entry {
        ArchiveMessage code;
        std::vector<std::string> args;
    };
    std::vector<Entry> entries_;
};

}  // namespace kavelo
