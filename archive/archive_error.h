#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "archive_messages.h"

namespace kavelo {

// A failure of the archive readers: a message code and its parameters.
// what() is the text in the process language at the time it was raised;
// Text() renders it in any language. Readers raise it without context; the
// caller adds its own prefix.
class ArchiveError : public std::runtime_error {
public:
    explicit ArchiveError(ArchiveMessage code, std::vector<std::string> args = {})
        : std::runtime_error(MessageText(code, args)), code_(code), args_(std::move(args)) {}

    ArchiveMessage code() const { return code_; }
    const std::vector<std::string>& args() const { return args_; }
    std::string Text(Language language) const { return MessageText(code_, args_, language); }

private:
    ArchiveMessage code_;
    std::vector<std::string> args_;
};

}  // namespace kavelo
