#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "language.h"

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

// A library's messages in each language.
template <class Code>
struct MessageTables {
    std::span<const MessageEntry<Code>> simplified;  // the original texts
    std::span<const MessageEntry<Code>> traditional;
    std::span<const MessageEntry<Code>> english;
};

// The text of code in language with its parameters filled in. A text
// missing from one table (the tests forbid it) falls back to the original
// one rather than to nothing.
template <class Code>
std::string MessageTextIn(const MessageTables<Code>& tables, Code code, const std::vector<std::string>& args,
                          Language language) {
    std::span<const MessageEntry<Code>> table = tables.english;
    if (language == Language::SimplifiedChinese) table = tables.simplified;
    if (language == Language::TraditionalChinese) table = tables.traditional;
    const char* pattern = FindPattern(table, code);
    if (pattern == nullptr) pattern = FindPattern(tables.simplified, code);
    if (pattern == nullptr) return "#" + std::to_string(static_cast<int>(code));
    return FillMessage(pattern, args);
}

}  // namespace kavelo
