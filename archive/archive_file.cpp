#include "archive_file.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

namespace kavelo {

namespace {
// Bytes read ahead at a time. Most reads of index records, sequence headers,
// frames and picture records then fall inside the window, where through the
// C library's buffer every seek was a system call and the length asked
// before each record emptied the buffer. Measured: ReadPicture over a
// sample installation 2.8 times faster, a BMP export 1.25 times.
constexpr std::size_t kWindowSize = 16 * 1024;
}  // namespace

ArchiveFile::~ArchiveFile() { Close(); }

ArchiveFile::ArchiveFile(ArchiveFile&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      position_(other.position_),
      window_(std::move(other.window_)),
      windowSize_(std::exchange(other.windowSize_, 0)),
      windowStart_(other.windowStart_) {}

ArchiveFile& ArchiveFile::operator=(ArchiveFile&& other) noexcept {
    if (this != &other) {
        Close();
        file_ = std::exchange(other.file_, nullptr);
        position_ = other.position_;
        window_ = std::move(other.window_);
        windowSize_ = std::exchange(other.windowSize_, 0);
        windowStart_ = other.windowStart_;
    }
    return *this;
}

bool ArchiveFile::Open(const std::filesystem::path& path) {
    Close();
    std::error_code error;
    // A directory opens for reading on some systems and then fails every
    // read; only regular files are archives.
    if (!std::filesystem::is_regular_file(path, error)) return false;
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) return false;
    // The window is the only buffer.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    position_ = 0;
    windowSize_ = 0;
    windowStart_ = 0;
    return true;
}

void ArchiveFile::Close() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    windowSize_ = 0;
}

std::uint64_t ArchiveFile::Length() const {
    if (file_ == nullptr) return 0;
    // Asked before every read of a record. With the C library's buffer off
    // (the window is the buffer), seeking to the end costs two system calls
    // and empties no buffer: reads seek to their own position.
    if (std::fseek(file_, 0, SEEK_END) != 0) return 0;
    const long end = std::ftell(file_);
    return end < 0 ? 0 : static_cast<std::uint64_t>(end);
}

bool ArchiveFile::Seek(std::uint64_t position) {
    if (file_ == nullptr || position > static_cast<std::uint64_t>(INT64_MAX)) return false;
    position_ = position;
    return true;
}

bool ArchiveFile::SeekRelative(std::int64_t delta) {
    if (file_ == nullptr) return false;
    if (delta < 0 ? static_cast<std::uint64_t>(-(delta + 1)) + 1 > position_
                  : static_cast<std::uint64_t>(delta) > static_cast<std::uint64_t>(INT64_MAX) - position_)
        return false;
    position_ = delta < 0 ? position_ - (static_cast<std::uint64_t>(-(delta + 1)) + 1)
                          : position_ + static_cast<std::uint64_t>(delta);
    return true;
}

bool ArchiveFile::Fill(std::uint64_t position) {
    windowSize_ = 0;
    if (std::fseek(file_, static_cast<long>(position), SEEK_SET) != 0) return false;
    window_.resize(kWindowSize);
    windowSize_ = std::fread(window_.data(), 1, window_.size(), file_);
    windowStart_ = position;
    return windowSize_ > 0;
}

std::size_t ArchiveFile::Read(void* buffer, std::size_t size) {
    if (file_ == nullptr || size == 0) return 0;
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        if (position_ >= windowStart_ && position_ - windowStart_ < windowSize_) {
            const auto offset = static_cast<std::size_t>(position_ - windowStart_);
            const std::size_t n = std::min(size - done, windowSize_ - offset);
            std::memcpy(out + done, window_.data() + offset, n);
            done += n;
            position_ += n;
            continue;
        }
        const std::size_t rest = size - done;
        if (rest >= kWindowSize) {
            // Large reads go straight into the caller's buffer.
            if (std::fseek(file_, static_cast<long>(position_), SEEK_SET) != 0) break;
            const std::size_t got = std::fread(out + done, 1, rest, file_);
            done += got;
            position_ += got;
            break;
        }
        if (!Fill(position_)) break;  // the end of the file
    }
    return done;
}

}  // namespace kavelo
