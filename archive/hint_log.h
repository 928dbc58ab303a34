#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace kavelo {

// The settings page's status lines, kept in ascending order of their text
// (the list that shows them sorts), not in order of arrival.
class HintLog {
public:
    void Clear() { lines_.clear(); }
    void Add(std::string line) {
        lines_.insert(std::upper_bound(lines_.begin(), lines_.end(), line), std::move(line));
    }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

}  // namespace kavelo
