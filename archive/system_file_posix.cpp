#include "system_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

// Systems without O_CLOEXEC leave the descriptor inheritable; Kavelo starts
// no child that could keep an archive open for long.
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif

namespace kavelo {

bool SystemFile::Open(const std::filesystem::path& path) {
    Close();
    int descriptor;
    do descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (descriptor < 0 && errno == EINTR);
    handle_ = descriptor >= 0 ? descriptor : kClosed;
    return IsOpen();
}

void SystemFile::Close() {
    if (IsOpen()) ::close(static_cast<int>(handle_));
    handle_ = kClosed;
}

std::uint64_t SystemFile::Length() const {
    struct stat status {};
    if (!IsOpen() || ::fstat(static_cast<int>(handle_), &status) != 0 || status.st_size < 0) return 0;
    return static_cast<std::uint64_t>(status.st_size);
}

std::int64_t SystemFile::ReadSome(std::uint64_t position, void* buffer, std::size_t size, std::string& reason) const {
    if (!IsOpen()) {
        reason = std::generic_category().message(EBADF);
        return -1;
    }
    // pread reads from its own offset, never from a position the
    // descriptor shares with other threads.
    for (;;) {
        const ssize_t got = ::pread(static_cast<int>(handle_), buffer, size, static_cast<off_t>(position));
        if (got >= 0) return got;
        if (errno == EINTR) continue;
        reason = std::generic_category().message(errno);
        return -1;
    }
}

std::shared_ptr<std::uint8_t[]> LargeRoom(std::size_t size) {
#ifdef MADV_HUGEPAGE
    // Huge pages are 2 MiB on the processors Kavelo runs on; smaller room
    // gains nothing by them.
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    if (size >= kHugePage && size <= SIZE_MAX - kHugePage) {
        const std::size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
        if (void* room = std::aligned_alloc(kHugePage, rounded)) {
            // Only a hint: where the system declines, the room is the same.
            ::madvise(room, rounded, MADV_HUGEPAGE);
            return {static_cast<std::uint8_t*>(room), [](std::uint8_t* p) { std::free(p); }};
        }
    }
#endif
    return std::make_unique_for_overwrite<std::uint8_t[]>(size);
}

}  // namespace kavelo
