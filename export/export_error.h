#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "export_messages.h"

namespace kavelo {

// A failure of the writers: a message code, its parameters and, for a file
// that could not be opened or written, the system's reason, shown after
// the text. what() is the text in the process language at the time it was
// raised; Text() renders it in any language.
class ExportError : public std::runtime_error {
public:
    explicit ExportError(ExportMessage code, std::vector<std::string> args = {}, std::string reason = {})
        : std::runtime_error(Render(code, args, reason, CurrentLanguage())),
          code_(code),
          args_(std::move(args)),
          reason_(std::move(reason)) {}

    ExportMessage code() const { return code_; }
    const std::vector<std::string>& args() const { return args_; }
    // The system's reason (strerror), or empty.
    const std::string& reason() const { return reason_; }
    std::string Text(Language language) const { return Render(code_, args_, reason_, language); }

private:
    static std::string Render(ExportMessage code, const std::vector<std::string>& args, const std::string& reason,
                              Language language) {
        std::string text = MessageText(code, args, language);
        if (!reason.empty()) text += ": " + reason;
        return text;
    }

    ExportMessage code_;
    std::vector<std::string> args_;
    std::string reason_;
};

// The system's text for an errno value, or empty for none.
std::string SystemReason(int error);

}  // namespace kavelo
