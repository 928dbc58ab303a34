#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "compare_messages.h"

namespace kavelo {

// A failure of the comparison library: a message code and its parameters.
// what() is the text in the process language when it was raised.
class CompareError : public std::runtime_error {
public:
    explicit CompareError(CompareMessage code, std::vector<std::string> args = {})
        : std::runtime_error(MessageText(code, args)), code_(code), args_(std::move(args)) {}

    CompareMessage code() const { return code_; }
    const std::vector<std::string>& args() const { return args_; }
    std::string Text(Language language) const { return MessageText(code_, args_, language); }

private:
    CompareMessage code_;
    std::vector<std::string> args_;
};

}  // namespace kavelo
