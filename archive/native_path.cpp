/*
 * Wraps the file-system and error-text calls that behave differently on Windows and POSIX systems,
 * so that callers deal in UTF-8 text and plain results. A failure of the system comes back as an
 * error code, a null pointer or a reason in words. The write check opens its probe through the
 * same stdio opener that callers use, and so takes the wide route on Windows too. The functions
 * share no state; only the write check keeps a counter between calls.
 */
#include "native_path.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <system_error>

#ifdef _WIN32
#include <algorithm>
#include <cwchar>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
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
    // Mode strings are plain ASCII, so widening each char by itself is enough.
    for (const char* c = mode; *c != '\0'; ++c) wideMode.push_back(static_cast<wchar_t>(*c));
    return ::_wfopen(PathFromUtf8(utf8Name).c_str(), wideMode.c_str());
#else
    return std::fopen(utf8Name.c_str(), mode);
#endif
}

std::error_code MakeFolders(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // No error is not yet proof of a folder, so the path is looked at again.
    if (!error && std::filesystem::is_directory(folder, error)) return {};
    // The first of the folder and its parents that is there: a file means
    // no folder can be made (systems word that differently, if at all).
    std::error_code ignored;
    for (std::filesystem::path at = folder; !at.empty(); at = at.parent_path()) {
        if (std::filesystem::exists(at, ignored)) {
            // With a/b a file, a/b/c is passed over as absent and a/b ends the walk here.
            if (!std::filesystem::is_directory(at, ignored)) return std::make_error_code(std::errc::not_a_directory);
            break;
        }
        // A root is its own parent: an absent one would keep the loop going forever.
        if (at == at.parent_path()) break;
    }
    return error ? error : std::make_error_code(std::errc::not_a_directory);
}

std::string FolderWriteProblem(const std::filesystem::path& folder) {
    // A name no other probe uses at the same time: threads and processes
    // may check one folder at once.
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::string name = ".kavelo-write-check-" + std::to_string(stamp) + "-" + std::to_string(counter++);
    const std::filesystem::path probe = folder / name;
    // Cleared so that a value left by an earlier call is not reported as this one's reason.
    errno = 0;
    std::FILE* file = OpenStdioFile(Utf8FromPath(probe), "wb");
    if (file == nullptr) {
        const int error = errno != 0 ? errno : EACCES;
        return std::generic_category().message(error);
    }
    // Closed before the removal, since Windows does not delete a file that stdio holds open.
    std::fclose(file);
    std::error_code ignored;
    std::filesystem::remove(probe, ignored);
    return {};
}

std::uintmax_t HardLinkCount(const std::filesystem::path& file, std::error_code& error) {
    error.clear();
#ifdef _WIN32
    // Access 0 asks for the file's information only, full sharing tolerates other open handles,
    // and the backup flag lets a folder be opened as well.
    const HANDLE handle = ::CreateFileW(file.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error.assign(static_cast<int>(::GetLastError()), std::system_category());
        return 0;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = ::GetFileInformationByHandle(handle, &information) != 0;
    // The error is read before CloseHandle, which may overwrite it.
    if (!known) error.assign(static_cast<int>(::GetLastError()), std::system_category());
    ::CloseHandle(handle);
    return known ? information.nNumberOfLinks : 0;
#else
    return std::filesystem::hard_link_count(file, error);
#endif
}

#ifdef _WIN32
// The system's text for an error, in UTF-8 like every other text of Kavelo.
std::string WindowsErrorText(unsigned long error) {
    wchar_t* text = nullptr;
    // The system allocates the buffer and stores its address in text, hence the cast and the
    // LocalFree below. Inserts are ignored because no arguments are passed for them.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
        reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason;
    if (length > 0 && text != nullptr) {
        // The first call only measures; the second writes into the string sized from it.
        const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
        reason.resize(static_cast<std::size_t>(std::max(bytes, 0)));
        ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), reason.data(), bytes, nullptr, nullptr);
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' '))
            reason.pop_back();
    }
    if (text != nullptr) ::LocalFree(text);
    if (reason.empty()) reason = "error " + std::to_string(error);
    return reason;
}
#endif

}  // namespace kavelo
