#pragma once

#include <cstdint>
#include <vector>

#include "archive_file.h"
#include "data_set.h"

namespace kavelo {

// The sixteen archive files shared by all pages, indexed by
// 4 × DataSet + ArchiveKind. Only the game-folder resolution changes it.
class ArchiveTable {
public:
    // Does nothing for n = 0; otherwise closes every entry and makes n closed ones.
    void Reset(std::uint32_t n);
    // Closes every entry and keeps their number. Files are replaced (an
    // import's index swap) only once nothing of ours holds them: Windows
    // refuses to replace a file that is open.
    void CloseAll();

    std::uint32_t count() const { return static_cast<std::uint32_t>(entries_.size()); }
    ArchiveFile& entry(std::uint32_t i) { return entries_.at(i); }
    ArchiveFile& entry(DataSet set, ArchiveKind kind) { return entries_.at(EntryIndex(set, kind)); }
    const ArchiveFile& entry(DataSet set, ArchiveKind kind) const { return entries_.at(EntryIndex(set, kind)); }
    // False for entries that do not exist as well as for closed ones.
    bool IsOpen(DataSet set, ArchiveKind kind) const;
    bool IsOpen(std::uint32_t i) const { return i < entries_.size() && entries_[i].IsOpen(); }

private:
    std::vector<ArchiveFile> entries_;
};

}  // namespace kavelo
