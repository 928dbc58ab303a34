// The comparison library's texts in English.
#include <array>

#include "compare_messages.h"

namespace kavelo {

namespace {
using M = CompareMessage;
// One entry per CompareMessage code, in enum order. Too many entries fail to compile, but too few
// leave an empty one at the end, so a new code needs its line here and in the other languages'
// tables.
constexpr std::array<MessageEntry<CompareMessage>, kCompareMessageCount> kTable = {{
    {M::SnapshotOpenFailed, "Cannot open the snapshot %1"},
    {M::SnapshotNotASnapshot, "%1 is not a Kavelo snapshot"},
    {M::SnapshotNewerVersion, "%1 is a snapshot of format version %2; this Kavelo reads up to version %3"},
    {M::SnapshotTruncated, "The snapshot %1 is cut short"},
    {M::SnapshotDamaged, "The snapshot %1 is damaged at byte %2"},
    {M::SnapshotWriteFailed, "Writing the snapshot %1 failed: %2"},
    {M::SourceNotFound, "%1 is neither a game folder nor a snapshot file"},
    {M::EditionNotOpen, "The picture archives of edition %1 are not open"},
    {M::EditionNotIn, "Edition %1 is not in %2"},
    {M::ReportWriteFailed, "Writing the report file %1 failed: %2"},
    {M::PaletteNotLoaded, "Cannot load the palette %1"},
    {M::NothingInCommon, "%1 and %2 have no edition with pictures in common"},
}};
}  // namespace

// The extern declaration in the header gives this const external linkage; otherwise it would be
// local to this file.
const std::span<const MessageEntry<CompareMessage>> kCompareMessagesEn = kTable;

}  // namespace kavelo
