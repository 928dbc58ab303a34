// The archive readers' texts in Chinese, the original ones, byte for byte.
#include <array>

#include "archive_messages.h"

namespace kavelo {

namespace {
using M = ArchiveMessage;
// The ASCII colons and uneven spacing belong to the texts: DecodeErrorAtOffset has no space after
// its colon, AnimationIncomplete has one. Evening them out would end the byte-for-byte match.
constexpr std::array<MessageEntry<ArchiveMessage>, kArchiveMessageCount> kTable = {{
    {M::NotOpen, "文件还未打开"},
    {M::NumberOutOfRange, "编号超出范围[0 - %1]"},
    {M::ReadIndexFailed, "读取索引失败"},
    {M::DataTooLong, "数据长度超出上限[%1]"},
    {M::DecodeFailed, "解码失败"},
    {M::DecodeErrorAtOffset, "解码错误:偏移[%1]"},
    {M::HiddenPaletteUnavailable, "无法打开隐藏调色板"},
    {M::AnimationIncomplete, "动画数据不完整: ID=%1"},
    {M::NoSuchAnimation, "无此动画: ID=%1, 方向=%2, 动作=%3"},
    {M::ReadAnimationIndexFailed, "读取动画索引失败: ID=%1"},
    {M::BadFrameCount, "动画帧数无效: ID=%1, 帧数=%2"},
    {M::AnimationTooLarge, "动画数据过大: ID=%1"},
    {M::CanvasTooLarge, "画布过大[%1 x %2]"},
    {M::HeaderIncomplete, "数据头不完整: 长度[%1]"},
    {M::HeaderPastEnd, "数据头超出文件末尾"},
    {M::ArchiveMissing, "%1不存在"},
    {M::ArchiveOpenFailed, "打开%1失败"},
    {M::NoPaletteFiles, "未找到调色板文件"},
    {M::PaletteOpenFailed, "%1打开失败"},
}};
}  // namespace

// The unnamed namespace keeps kTable local to this file, so every language file can use that name
// without a clash at link time.
const std::span<const MessageEntry<ArchiveMessage>> kArchiveMessagesZh = kTable;

}  // namespace kavelo
