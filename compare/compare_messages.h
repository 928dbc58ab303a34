#pragma once

#include <span>
#include <string>
#include <vector>

#include "language.h"
#include "message_table.h"

namespace kavelo {

// Every text the comparison library shows the user, by code. The texts live
// in one table per language (compare_messages_zh_hans.cpp,
// compare_messages_zh_hant.cpp, compare_messages_en.cpp);
// parameters in the comments are %1, %2, … in order.
enum class CompareMessage {
    SnapshotOpenFailed,      // file name
    SnapshotNotASnapshot,    // file name
    SnapshotNewerVersion,    // file name, its format version, the newest one this program reads
    SnapshotTruncated,       // file name
    SnapshotDamaged,         // file name, byte offset
    SnapshotWriteFailed,     // file name, the system's reason
    SourceNotFound,          // path
    EditionNotOpen,          // edition number
    EditionNotIn,            // edition number, the side (a folder or a snapshot) without it
    ReportWriteFailed,       // file name, the system's reason
    PaletteNotLoaded,        // palette file name
    NothingInCommon,         // the two sides
};
inline constexpr int kCompareMessageCount = static_cast<int>(CompareMessage::NothingInCommon) + 1;

extern const std::span<const MessageEntry<CompareMessage>> kCompareMessagesZhHans;
extern const std::span<const MessageEntry<CompareMessage>> kCompareMessagesZhHant;
extern const std::span<const MessageEntry<CompareMessage>> kCompareMessagesEn;

// The message in a language (the process language when none is given).
std::string MessageText(CompareMessage code, const std::vector<std::string>& args = {});
std::string MessageText(CompareMessage code, const std::vector<std::string>& args, Language language);

}  // namespace kavelo
