/*
 * Rebuilds, closes and queries the shared archive entries, four consecutive ones per edition: V3
 * AnimationData is 4 × 2 + 3 = 11.
 */
#include "archive_table.h"

namespace kavelo {

void ArchiveTable::Reset(std::uint32_t n) {
    if (n == 0) return;
    // Without clear(), resize() to the same count would keep the old entries, open files included.
    entries_.clear();
    entries_.resize(n);
}

void ArchiveTable::CloseAll() {
    for (ArchiveFile& entry : entries_) entry.Close();
}

bool ArchiveTable::IsOpen(DataSet set, ArchiveKind kind) const {
    return IsOpen(EntryIndex(set, kind));
}

}  // namespace kavelo
