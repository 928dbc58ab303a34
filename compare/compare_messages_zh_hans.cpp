// The comparison library's texts in simplified Chinese: the original texts, byte for byte.
#include <array>

#include "compare_messages.h"

namespace kavelo {

namespace {
using M = CompareMessage;
// The numbers refer to the arguments, not to their order in the sentence: EditionNotIn names %2,
// the side, before %1, the edition. Callers therefore pass the same argument list for each
// language.
constexpr std::array<MessageEntry<CompareMessage>, kCompareMessageCount> kTable = {{
    {M::SnapshotOpenFailed, "无法打开快照%1"},
    {M::SnapshotNotASnapshot, "%1不是 Kavelo 快照"},
    {M::SnapshotNewerVersion, "%1是格式版本%2的快照; 本程序只能读取到版本%3"},
    {M::SnapshotTruncated, "快照%1不完整"},
    {M::SnapshotDamaged, "快照%1在第%2字节处已损坏"},
    {M::SnapshotWriteFailed, "写入快照%1失败：%2"},
    {M::SourceNotFound, "%1既不是游戏文件夹也不是快照文件"},
    {M::EditionNotOpen, "版本%1的图片档案未打开"},
    {M::EditionNotIn, "%2中没有版本%1"},
    {M::ReportWriteFailed, "写入报告文件%1失败：%2"},
    {M::PaletteNotLoaded, "无法加载调色板%1"},
    {M::NothingInCommon, "%1和%2没有共同的带图片的版本"},
}};
}  // namespace

// The span refers to kTable without copying it; the table has static storage, so it stays valid.
const std::span<const MessageEntry<CompareMessage>> kCompareMessagesZhHans = kTable;

}  // namespace kavelo
