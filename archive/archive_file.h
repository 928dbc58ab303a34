#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace kavelo {

// One archive file held open for reading. Readers use only its length,
// absolute and relative positioning and reads that return what they got.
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
    std::FILE* file_ = nullptr;
    std::filesystem::path path_;  // for Length()
};

}  // namespace kavelo
