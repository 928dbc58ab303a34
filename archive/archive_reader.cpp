#include "archive_reader.h"

namespace kavelo {

bool ArchiveReader::Seek(std::uint64_t position) {
    if (!file_->IsOpen() || position > static_cast<std::uint64_t>(INT64_MAX)) return false;
    position_ = position;
    return true;
}

bool ArchiveReader::SeekRelative(std::int64_t delta) {
    if (!file_->IsOpen()) return false;
    if (delta < 0 ? static_cast<std::uint64_t>(-(delta + 1)) + 1 > position_
                  : static_cast<std::uint64_t>(delta) > static_cast<std::uint64_t>(INT64_MAX) - position_)
        return false;
    position_ = delta < 0 ? position_ - (static_cast<std::uint64_t>(-(delta + 1)) + 1)
                          : position_ + static_cast<std::uint64_t>(delta);
    return true;
}

std::size_t ArchiveReader::Read(void* buffer, std::size_t size) {
    if (!file_->IsOpen() || size == 0) return 0;
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        // Small reads come from the file's read-ahead window of this thread
        // (most sequence headers, frames and consecutive data headers fall
        // inside one); large ones go straight into the caller's buffer.
        const std::size_t got = file_->ReadNear(position_, out + done, size - done);
        if (got == 0) break;  // the end of the file
        done += got;
        position_ += got;
    }
    return done;
}

}  // namespace kavelo
