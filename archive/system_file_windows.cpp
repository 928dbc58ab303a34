#include "system_file.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "native_path.h"

#include <algorithm>
#include <utility>

namespace kavelo {

namespace {

// ReadFile counts in 32 bits; larger reads go in pieces of this size, which
// the caller loops over like any short read.
constexpr DWORD kLargestRead = 1u << 30;

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

bool SystemFile::Open(const std::filesystem::path& path) {
    Close();
    // The wide name: a path from UTF-8 keeps every character, where the
    // narrow calls would go through the code page. Sharing writes and
    // deletes as well lets the game and other tools go on using the file.
    // Without security attributes the handle is not inherited.
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    handle_ = file != INVALID_HANDLE_VALUE ? reinterpret_cast<std::intptr_t>(file) : kClosed;
    return IsOpen();
}

void SystemFile::Close() {
    if (IsOpen()) ::CloseHandle(Handle(handle_));
    handle_ = kClosed;
}

std::uint64_t SystemFile::Length() const {
    LARGE_INTEGER size{};
    if (!IsOpen() || !::GetFileSizeEx(Handle(handle_), &size) || size.QuadPart < 0) return 0;
    return static_cast<std::uint64_t>(size.QuadPart);
}

std::int64_t SystemFile::ReadSome(std::uint64_t position, void* buffer, std::size_t size, std::string& reason) const {
    if (!IsOpen()) {
        reason = WindowsErrorText(ERROR_INVALID_HANDLE);
        return -1;
    }
    // The offset travels with the call in an OVERLAPPED, so threads reading
    // the one handle never share a position.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(position & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, kLargestRead));
    if (::ReadFile(Handle(handle_), buffer, want, &got, &at)) return got;
    const DWORD error = ::GetLastError();
    // A read that starts at or past the end reports this instead of 0, and
    // one far past it may be refused as a bad parameter: past the end is
    // the end, as pread has it.
    if (error == ERROR_HANDLE_EOF || (error == ERROR_INVALID_PARAMETER && position >= Length())) return 0;
    reason = WindowsErrorText(error);
    return -1;
}

std::shared_ptr<std::uint8_t[]> LargeRoom(std::size_t size) {
    // Large pages need a privilege users do not hold: ordinary room.
    return std::make_unique_for_overwrite<std::uint8_t[]>(size);
}

}  // namespace kavelo
