/*
 * Builds export file names without extension from printf-style patterns.
 */
#include "file_names.h"

#include <cstdio>

namespace kavelo {

namespace {

template <typename... Args>
std::string Format(const char* format, Args... args) {
    // The first call only measures; the second writes into a string of that length, its terminator
    // landing on the string's own.
    const int length = std::snprintf(nullptr, 0, format, args...);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, format, args...);
    return text;
}

}  // namespace

std::string PictureBaseName(const std::string& folder, const std::string& prefix, DataSet set, std::int32_t number) {
    // Set value 1 and number 42 add "1000042" to folder and prefix.
    return Format("%s%s%d%06d", folder.c_str(), prefix.c_str(), static_cast<int>(set), static_cast<int>(number));
}

std::string AnimationBaseName(const std::string& folder, const std::string& prefix, DataSet set,
                              std::int32_t record, std::int32_t direction, std::int32_t action) {
    // Set value 1, record 12, direction 3 and action 4 give "1012304"; run 7 then appends "007".
    return Format("%s%s%d%03d%d%02d", folder.c_str(), prefix.c_str(), static_cast<int>(set), static_cast<int>(record),
                  static_cast<int>(direction), static_cast<int>(action));
}

std::string RunBaseName(const std::string& animationBaseName, std::int32_t run) {
    return Format("%s%03d", animationBaseName.c_str(), static_cast<int>(run));
}

}  // namespace kavelo
