#pragma once

#include <string>
#include <vector>

#include "language.h"
#include "message_table.h"

namespace kavelo::cli {

// The command line's own texts come in threes, simplified Chinese (the
// original texts), traditional Chinese and English, side by side where they
// are used, so that none can be missing; the process language picks one.
inline const char* Say(const char* simplified, const char* traditional, const char* english) {
    switch (CurrentLanguage()) {
        case Language::SimplifiedChinese: return simplified;
        case Language::TraditionalChinese: return traditional;
        case Language::English: break;
    }
    return english;
}
// The same with %1 … %9 filled in.
inline std::string Say(const char* simplified, const char* traditional, const char* english,
                       const std::vector<std::string>& args) {
    return FillMessage(Say(simplified, traditional, english), args);
}

inline constexpr const char* kProgramName = "kavelo-cli";

}  // namespace kavelo::cli
