#include "archive_file.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "archive_error.h"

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

ArchiveFile::ArchiveFile(ArchiveFile&& other) noexcept
    : file_(std::move(other.file_)), identity_(std::exchange(other.identity_, 0)) {}

ArchiveFile& ArchiveFile::operator=(ArchiveFile&& other) noexcept {
    if (this != &other) {
        file_ = std::move(other.file_);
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
    identity_ = file_.Open(path) ? nextIdentity.fetch_add(1) : 0;
    return IsOpen();
}

void ArchiveFile::Close() {
    file_.Close();
    identity_ = 0;
}

// Asked before every read of a record: one system call, and no position to
// disturb.
std::uint64_t ArchiveFile::Length() const { return file_.Length(); }

std::size_t ArchiveFile::ReadAt(std::uint64_t position, void* buffer, std::size_t size) const {
    if (!IsOpen() || position > static_cast<std::uint64_t>(INT64_MAX)) return 0;
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    // One read may return less than asked before the end (a signal, a pipe,
    // a network share, the largest count the system reads at once): loop
    // until the end of the file.
    while (done < size) {
        const std::uint64_t at = position + done;
        if (at > static_cast<std::uint64_t>(INT64_MAX)) break;
        std::string reason;
        const std::int64_t got = file_.ReadSome(at, out + done, size - done, reason);
        if (got < 0) throw ArchiveError(ArchiveMessage::ReadFailed, {std::move(reason)});
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

std::size_t ArchiveFile::ReadNear(std::uint64_t position, void* buffer, std::size_t size) const {
    if (!IsOpen() || size == 0) return 0;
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
    window->size = 0;  // nothing valid should the read throw
    window->size = ReadAt(position, window->bytes.data(), kWindowSize);
    const std::size_t n = std::min(size, window->size);
    std::memcpy(buffer, window->bytes.data(), n);
    return n;
}

}  // namespace kavelo
