#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "pack_messages.h"

namespace kavelo {

// A failure of the import and restore path: a message code and its
// parameters. what() is the text in the process language at the time it
// was raised; Text() renders it in any language.
class PackError : public std::runtime_error {
public:
    explicit PackError(PackMessage code, std::vector<std::string> args = {})
        : std::runtime_error(MessageText(code, args)), code_(code), args_(std::move(args)) {}

    PackMessage code() const { return code_; }
    const std::vector<std::string>& args() const { return args_; }
    std::string Text(Language language) const { return MessageText(code_, args_, language); }

private:
    PackMessage code_;
    std::vector<std::string> args_;
};

}  // namespace kavelo
