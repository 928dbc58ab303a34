#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

namespace kavelo {

// A file opened for reading through the operating system's own calls, with
// no position of its own: the one part of the archive readers that differs
// between platforms (system_file_posix.cpp, system_file_windows.cpp).
class SystemFile {
public:
    SystemFile() = default;
    ~SystemFile() { Close(); }
    SystemFile(SystemFile&& other) noexcept : handle_(std::exchange(other.handle_, kClosed)) {}
    SystemFile& operator=(SystemFile&& other) noexcept {
        if (this != &other) {
            Close();
            handle_ = std::exchange(other.handle_, kClosed);
        }
        return *this;
    }
    SystemFile(const SystemFile&) = delete;
    SystemFile& operator=(const SystemFile&) = delete;

    // Opens an existing file for reading, shared with other readers and
    // writers and not inherited by child processes; false when it cannot.
    bool Open(const std::filesystem::path& path);
    void Close();
    bool IsOpen() const { return handle_ != kClosed; }

    // The file's length now; 0 while closed or when it cannot be asked.
    std::uint64_t Length() const;

    // One read of at most size bytes at position, safe while other threads
    // read the same file: the count read, 0 at the end of the file, and -1
    // on a read error, whose reason in the system's words goes to reason.
    std::int64_t ReadSome(std::uint64_t position, void* buffer, std::size_t size, std::string& reason) const;

private:
    static constexpr std::intptr_t kClosed = -1;
    std::intptr_t handle_ = kClosed;  // a descriptor, or a HANDLE
};

// Room for size bytes that a file is read into whole and then held (a
// snapshot a comparison reads where it lies), not cleared. Where the
// system can hand such room out in large pages it does: a fresh 4 KiB page
// cost about a microsecond here, so that 8 MB of new room took 2.3 ms
// before the first byte was read into it, against 0.45 ms in 2 MiB pages.
std::shared_ptr<std::uint8_t[]> LargeRoom(std::size_t size);

}  // namespace kavelo
