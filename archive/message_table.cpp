/*
 * Expands the numbered placeholders of a message pattern in one left-to-right pass, so a %1 inside
 * an argument is not expanded again.
 */
#include "message_table.h"

namespace kavelo {

std::string FillMessage(std::string_view pattern, const std::vector<std::string>& args) {
    std::string text;
    text.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const auto n = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (n < args.size()) {
                text += args[n];
                // Moves onto the digit, which the loop's own increment then passes.
                ++i;
                continue;
            }
        }
        text += c;
    }
    return text;
}

}  // namespace kavelo
