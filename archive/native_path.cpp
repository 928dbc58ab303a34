#include "native_path.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <system_error>

#ifdef _WIN32
#include <cwchar>
#endif

namespace kavelo {

std::string NativeSeparators(std::string text) {
    constexpr auto kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);
    if constexpr (kSeparator != '/')
        for (char& c : text)
            if (c == '/') c = kSeparator;
    return text;
}

std::FILE* OpenStdioFile(const std::string& utf8Name, const char* mode) {
#ifdef _WIN32
    std::wstring wideMode;
    for (const char* c = mode; *c != '\0'; ++c) wideMode.push_back(static_cast<wchar_t>(*c));
    return ::_wfopen(PathFromUtf8(utf8Name).c_str(), wideMode.c_str());
#else
    return std::fopen(utf8Name.c_str(), mode);
#endif
}

std::string FolderWriteProblem(const std::filesystem::path& folder) {
    // A name no other probe uses at the same time: threads and processes
    // may check one folder at once.
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::string name = ".kavelo-write-check-" + std::to_string(stamp) + "-" + std::to_string(counter++);
    const std::filesystem::path probe = folder / name;
    errno = 0;
    std::FILE* file = OpenStdioFile(Utf8FromPath(probe), "wb");
    if (file == nullptr) {
        const int error = errno != 0 ? errno : EACCES;
        return std::generic_category().message(error);
    }
    std::fclose(file);
    std::error_code ignored;
    std::filesystem::remove(probe, ignored);
    return {};
}

}  // namespace kavelo
