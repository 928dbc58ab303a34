#pragma once

#include <stdexcept>
#include <string>

namespace kavelo {

// A failure of the archive readers, carrying the text the user is shown.
// Readers raise it without context; the caller adds its own prefix.
class ArchiveError : public std::runtime_error {
public:
    explicit ArchiveError(const std::string& text) : std::runtime_error(text) {}
};

// Texts shared by several readers.
inline constexpr const char* kNotOpenText = "文件还未打开";

}  // namespace kavelo
