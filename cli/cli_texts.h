#pragma once

#include <string>
#include <vector>

#include "language.h"
#include "message_table.h"

namespace kavelo::cli {

// The command line's own texts come in pairs, Chinese and English, side by
// side where they are used, so that neither can be missing; the process
// language picks one.
inline const char* Say(const char* chinese, const char* english) {
    return CurrentLanguage() == Language::Chinese ? chinese : english;
}
// The same with %1 … %9 filled in.
inline std::string Say(const char* chinese, const char* english, const std::vector<std::string>& args) {
    return FillMessage(Say(chinese, english), args);
}

inline constexpr const char* kProgramName = "kavelo-cli";

}  // namespace kavelo::cli
