#include "archive_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

namespace kavelo {

namespace {

std::atomic<std::uint64_t> nextIdentity{1};

// Bytes read ahead at a time by ReadNear. ReadPicture over a sample
// installation ran 2.4 times slower with one pread for its index record and
// one for its data record than through a window (measured against the same
// memcpy in kavelo-bench).
constexpr std::size_t kWindowSize = 16 * 1024;

// A thread's windows: a reading thread moves between an index and a data
// file, sometimes a second edition's; four windows cover that, replaced in
// turn.
struct ThreadWindow {
    std::uint64_t file = 0;  // identity of the file, 0 for none
    std::uint64_t start = 0;
    std::size_t size = 0;    // valid bytes
    std::vector<std::uint8_t> bytes;
};
constexpr std::size_t kThreadWindows = 4;
thread_local std::array<ThreadWindow, kThreadWindows> threadWindows;
thread_local std::size_t nextThreadWindow = 0;

}  // namespace

ArchiveFile::~ArchiveFile() { Close(); }

ArchiveFile::ArchiveFile(ArchiveFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), identity_(std::exchange(other.identity_, 0)) {}

ArchiveFile& ArchiveFile::operator=(ArchiveFile&& other) noexcept {
    if (this != &other) {
        Close();
        descriptor_ = std::exchange(other.descriptor_, -1);
        identity_ = std::exchange(other.identity_, 0);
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
    identity_ = descriptor_ >= 0 ? nextIdentity.fetch_add(1) : 0;
    return descriptor_ >= 0;
}

void ArchiveFile::Close() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
    identity_ = 0;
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

std::size_t ArchiveFile::ReadNear(std::uint64_t position, void* buffer, std::size_t size) const {
    if (descriptor_ < 0 || size == 0) return 0;
    if (size >= kWindowSize) return ReadAt(position, buffer, size);
    ThreadWindow* window = nullptr;
    for (ThreadWindow& w : threadWindows)
        if (w.file == identity_) window = &w;
    // Inside the window, or starting inside one that ends at the file's end.
    if (window != nullptr && position >= window->start && position - window->start <= window->size &&
        (position - window->start + size <= window->size || window->size < kWindowSize)) {
        const auto offset = static_cast<std::size_t>(position - window->start);
        const std::size_t n = std::min(size, window->size - offset);
        std::memcpy(buffer, window->bytes.data() + offset, n);
        return n;
    }
    if (window == nullptr) {
        window = &threadWindows[nextThreadWindow++ % kThreadWindows];
        window->file = identity_;
    }
    window->bytes.resize(kWindowSize);
    window->start = position;
    window->size = ReadAt(position, window->bytes.data(), kWindowSize);
    const std::size_t n = std::min(size, window->size);
    std::memcpy(buffer, window->bytes.data(), n);
    return n;
}

}  // namespace kavelo
