/*
 * Turns UTF-8 text into a quoted JSON string literal, escaping quotes, backslashes and control
 * characters and copying all other bytes unchanged.
 */
#pragma once

#include <string>
#include <string_view>

namespace kavelo::cli {

// A JSON string literal for UTF-8 text.
inline std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    static const char* hex = "0123456789abcdef";
                    out += "\\u00";
                    out += hex[(c >> 4) & 0xF];
                    out += hex[c & 0xF];
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

}  // namespace kavelo::cli
