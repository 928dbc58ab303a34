#include "archive_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <utility>

namespace kavelo {

ArchiveFile::~ArchiveFile() { Close(); }

ArchiveFile::ArchiveFile(ArchiveFile&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

ArchiveFile& ArchiveFile::operator=(ArchiveFile&& other) noexcept {
    if (this != &other) {
        Close();
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

bool ArchiveFile::Open(const std::filesystem::path& path) {
    Close();
    std::error_code error;
    // A directory opens for reading on some systems and then fails every
    // read; only regular files are archives.
    if (!std::filesystem::is_regular_file(path, error)) return false;
    descriptor_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    return descriptor_ >= 0;
}

void ArchiveFile::Close() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
}

std::uint64_t ArchiveFile::Length() const {
    // Asked before every read of a record: one system call, and no position
    // to disturb.
    struct stat status {};
    if (descriptor_ < 0 || ::fstat(descriptor_, &status) != 0 || status.st_size < 0) return 0;
    return static_cast<std::uint64_t>(status.st_size);
}

std::size_t ArchiveFile::ReadAt(std::uint64_t position, void* buffer, std::size_t size) const {
    if (descriptor_ < 0 || position > static_cast<std::uint64_t>(INT64_MAX)) return 0;
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    // pread reads from its own offset, never from a position the file
    // shares, and may return less than asked before the end: loop until the
    // end of the file or an error.
    while (done < size) {
        const std::uint64_t at = position + done;
        if (at > static_cast<std::uint64_t>(INT64_MAX)) break;
        const ssize_t got = ::pread(descriptor_, out + done, size - done, static_cast<off_t>(at));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

}  // namespace kavelo
