#pragma once

#include <cstddef>
#include <cstdint>

#include "archive_file.h"

namespace kavelo {

// A position in one ArchiveFile, owned by whoever reads: a reader serves one
// operation on one thread, and the file behind it may be read by many
// readers at once. Its reads go through the file's read-ahead window of the
// calling thread, so that records read one after another, a few bytes at a
// time (sequence headers, frames, data headers of a listing), cost no
// system call each.
class ArchiveReader {
public:
    explicit ArchiveReader(const ArchiveFile& file) : file_(&file) {}

    std::uint64_t Length() const { return file_->Length(); }
    std::uint64_t Position() const { return position_; }
    bool Seek(std::uint64_t position);
    bool SeekRelative(std::int64_t delta);
    // Reads up to size bytes at the current position and moves past them;
    // returns the count read.
    std::size_t Read(void* buffer, std::size_t size);

private:
    const ArchiveFile* file_;
    std::uint64_t position_ = 0;  // where the next read starts
};

}  // namespace kavelo
