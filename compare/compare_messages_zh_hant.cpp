// The comparison library's texts in traditional Chinese, converted from the original
// (simplified) texts character by character and read over.
#include <array>

#include "compare_messages.h"

namespace kavelo {

namespace {
using M = CompareMessage;
constexpr std::array<MessageEntry<CompareMessage>, kCompareMessageCount> kTable = {{
    {M::SnapshotOpenFailed, "無法打開快照%1"},
    {M::SnapshotNotASnapshot, "%1不是 Kavelo 快照"},
    {M::SnapshotNewerVersion, "%1是格式版本%2的快照; 本程序只能讀取到版本%3"},
    {M::SnapshotTruncated, "快照%1不完整"},
    {M::SnapshotDamaged, "快照%1在第%2字節處已損壞"},
    {M::SnapshotWriteFailed, "寫入快照%1失敗：%2"},
    {M::SourceNotFound, "%1既不是遊戲文件夾也不是快照文件"},
    {M::EditionNotOpen, "版本%1的圖片檔案未打開"},
    {M::EditionNotIn, "%2中沒有版本%1"},
    {M::ReportWriteFailed, "寫入報告文件%1失敗：%2"},
    {M::PaletteNotLoaded, "無法加載調色板%1"},
    {M::NothingInCommon, "%1和%2沒有共同的帶圖片的版本"},
}};
}  // namespace

const std::span<const MessageEntry<CompareMessage>> kCompareMessagesZhHant = kTable;

}  // namespace kavelo
