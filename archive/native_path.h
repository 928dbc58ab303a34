#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace kavelo {

// Kavelo keeps every path it shows or stores as UTF-8 text. Where a path
// crosses an API it becomes a std::filesystem::path through these, never
// through a narrow std::string: on Windows that would go through the code
// page and lose every character outside it. On POSIX systems both are the
// bytes as they are, a name in another encoding included.
inline std::filesystem::path PathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The text with the platform's separators, for hints and error texts: on
// Windows every '/' becomes '\'; elsewhere the text stays as it is.
std::string NativeSeparators(std::string text);

// std::fopen of a UTF-8 name, through the wide call on Windows.
std::FILE* OpenStdioFile(const std::string& utf8Name, const char* mode);

// Makes the folder with its parents; the error when that fails. A file
// where it should be is told as not_a_directory: the library says the
// name exists, and the user needs to hear that it is no folder.
std::error_code MakeFolders(const std::filesystem::path& folder);

// Whether files can be created in an existing folder: a probe file is
// created there and removed again, since on Windows access() says nothing
// about folders. Empty when they can; else the system's reason.
std::string FolderWriteProblem(const std::filesystem::path& folder);

// How many names the file has. std::filesystem::hard_link_count cannot be
// trusted for this on Windows (the C runtime always says 1): there the
// count comes from the file's own information. 0 and the error when the
// system cannot tell.
std::uintmax_t HardLinkCount(const std::filesystem::path& file, std::error_code& error);

#ifdef _WIN32
// The system's text for a Windows error code, in UTF-8 like every other
// text of Kavelo.
std::string WindowsErrorText(unsigned long error);
#endif

}  // namespace kavelo
