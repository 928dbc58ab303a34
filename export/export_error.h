#pragma once

#include <stdexcept>
#include <string>

namespace kavelo {

// A failure of the writers, carrying the text the user is shown.
class ExportError : public std::runtime_error {
public:
    explicit ExportError(const std::string& text) : std::runtime_error(text) {}
};

// The file could not be created; name is the base name, without extension.
inline std::string OpenFailedText(const std::string& name) { return "打开文件[" + name + "]失败"; }
// A write or the final close failed (disk full, for instance); name is the
// file's full name, so that the user knows which file is incomplete.
inline std::string WriteFailedText(const std::string& name) { return "写入文件[" + name + "]失败"; }

}  // namespace kavelo
