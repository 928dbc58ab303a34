#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace kavelo {

// One archive file held open for reading. Readers use only its length,
// absolute and relative positioning and reads that return what they got.
// Reads go through a window of the file read ahead, so that records read
// one after another, a few bytes at a time, cost no system call each.
class ArchiveFile {
public:
    ArchiveFile() = default;
    ~ArchiveFile();
    ArchiveFile(ArchiveFile&& other) noexcept;
    ArchiveFile& operator=(ArchiveFile&& other) noexcept;
    ArchiveFile(const ArchiveFile&) = delete;
    ArchiveFile& operator=(const ArchiveFile&) = delete;

    // Opens a regular file for binary reading; false when that is impossible
    // (missing, a directory, no permission).
    bool Open(const std::filesystem::path& path);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }

    std::uint64_t Length() const;
    bool Seek(std::uint64_t position);
    bool SeekRelative(std::int64_t delta);
    // Reads up to size bytes at the current position; returns the count read.
    std::size_t Read(void* buffer, std::size_t size);

private:
    bool Fill(std::uint64_t position);

    std::FILE* file_ = nullptr;
    std::uint64_t position_ = 0;          // where the next read starts
    std::vector<std::uint8_t> window_;    // file bytes from windowStart_ on
    std::size_t windowSize_ = 0;          // of them valid
    std::uint64_t windowStart_ = 0;
};

}  // namespace kavelo
