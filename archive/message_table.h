#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kavelo {

// One text of a message table: the code it belongs to and its pattern, in
// which %1 … %9 stand for the message's parameters in order.
template <class Code>
struct MessageEntry {
    Code code;
    const char* pattern;
};

// The pattern with %1 … %9 replaced by the arguments; a number without an
// argument, and every other character, stays as written.
std::string FillMessage(std::string_view pattern, const std::vector<std::string>& args);

// The pattern of code in a table, or nullptr when the table lacks it.
template <class Code>
const char* FindPattern(std::span<const MessageEntry<Code>> table, Code code) {
    for (const auto& entry : table)
        if (entry.code == code) return entry.pattern;
    return nullptr;
}

}  // namespace kavelo
