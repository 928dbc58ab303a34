#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace kavelo {

// The few file operations whose guarantees differ between systems, for the
// import's safe writing. Every failure is a PackError(WriteFailed) naming
// the file with the system's reason.

// Writes bytes to a new file (replacing one that is there) and flushes it
// to the disk before returning.
void WriteFileDurably(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);

// Appends bytes at position `at` of an existing file (zeros between its end
// and `at`), then flushes it to the disk.
void WriteAtDurably(const std::filesystem::path& file, std::uint64_t at, std::span<const std::uint8_t> bytes);

// Cuts a file to length bytes and flushes it to the disk.
void TruncateDurably(const std::filesystem::path& file, std::uint64_t length);

// Renames from over to in one step, replacing to: anyone opening `to`
// sees the old file or the new one, never neither nor half of one. Then
// flushes the folder, so that the rename itself survives a power cut.
void ReplaceFileDurably(const std::filesystem::path& from, const std::filesystem::path& to);

// Flushes a folder's entries (new files, renames) to the disk; nothing
// where the system does that by itself.
void SyncFolder(const std::filesystem::path& folder);

// A lock held by this process on a file that it creates when missing;
// released when it is destroyed or when the process ends in any way, so
// that a crash never leaves an installation locked. Acquire fails with
// PackError(Locked) while another holds it.
class FileLock {
public:
    explicit FileLock(const std::filesystem::path& file);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int descriptor_ = -1;
#endif
};

}  // namespace kavelo
