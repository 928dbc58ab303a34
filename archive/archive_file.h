#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "system_file.h"

namespace kavelo {

// One archive file held open for reading. It has no position of its own:
// every read names where it starts, so any number of threads read one file
// at once, each through its own ArchiveReader or with ReadAt.
class ArchiveFile {
public:
    ArchiveFile() = default;
    ArchiveFile(ArchiveFile&& other) noexcept;
    ArchiveFile& operator=(ArchiveFile&& other) noexcept;

    // Opens a regular file for binary reading; false when that is impossible
    // (missing, a directory, no permission).
    bool Open(const std::filesystem::path& path);
    void Close();
    bool IsOpen() const { return file_.IsOpen(); }

    // The file's length now; 0 while closed.
    std::uint64_t Length() const;
    // Reads up to size bytes starting at position; returns the count read,
    // short only at the end of the file. A read the system refuses throws
    // ArchiveError (ReadFailed, with the system's reason): a failed read
    // must never pass for the end of a file and decode as zeros.
    std::size_t ReadAt(std::uint64_t position, void* buffer, std::size_t size) const;
    // The same bytes as ReadAt, small reads served from a window of the
    // file read ahead that belongs to the calling thread: records read one
    // after another then cost no system call each.
    std::size_t ReadNear(std::uint64_t position, void* buffer, std::size_t size) const;

private:
    SystemFile file_;
    std::uint64_t identity_ = 0;  // new at every Open: a thread's window never outlives its file
};

}  // namespace kavelo
