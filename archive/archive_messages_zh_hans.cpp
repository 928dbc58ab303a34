// The archive readers' texts in simplified Chinese: the original texts, byte for byte.
#include <array>

#include "archive_messages.h"

namespace kavelo {

namespace {
using M = ArchiveMessage;
// FilterFoundToken starts with a space, unlike its English counterpart, because the sentences it
// completes put %1 or %2 straight after a Chinese character: 却是%1 with the token x gives 却是 'x'.
// FilterFoundEnd is Chinese itself and needs no space. The words 'and', 'or', 'not' and 'status'
// stay in English since they are what the user types in a filter; translated, the message would
// name words of no use there.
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
    {M::ReadFailed, "读取档案文件失败: %1"},
    {M::ArchiveMissing, "%1不存在"},
    {M::ArchiveOpenFailed, "打开%1失败"},
    {M::NoPaletteFiles, "未找到调色板文件"},
    {M::PaletteOpenFailed, "%1打开失败"},
    {M::FilterExpectedEnd, "应为 'and'、'or' 或筛选条件的结尾，却是%1"},
    {M::FilterBangAlone, "意外的字符 '!'（“不等于”请写 !=）"},
    {M::FilterUnexpectedCharacter, "意外的字符 '%1'"},
    {M::FilterNotWholeNumber, "'%1' 不是整数"},
    {M::FilterNumberTooLarge, "'%1' 太大"},
    {M::FilterTooDeep, "筛选条件嵌套太深"},
    {M::FilterUnclosedParenthesis, "缺少 ')' 来闭合第 %1 列的 '('，却是%2"},
    {M::FilterExpectedField, "应为字段名、'not' 或 '('，却是%1"},
    {M::FilterUnknownField, "未知字段 '%1'（字段：%2）"},
    {M::FilterExpectedOperator, "'%1' 之后应为 =、!=、<、<=、> 或 >=，却是%2"},
    {M::FilterRangeOperator, "范围 A..B 只能用 = 或 !=，不能用 '%1'"},
    {M::FilterEmptyRange, "空范围：%1 大于 %2"},
    {M::FilterExpectedNumber, "'%1' 之后应为数字，却是%2"},
    {M::FilterFoundToken, " '%1'"},
    {M::FilterFoundEnd, "筛选条件的结尾"},
    {M::FilterAtColumn, "%1（第 %2 列）"},
    {M::FilterStatusWithoutComparison,
     "字段 'status' 需要另一个用来对比的安装（export-pictures --against，或浏览页的“对比…”）"},
    {M::FilterUnknownStatus, "未知状态 '%1'（状态：%2）"},
}};
}  // namespace

// Both the table and this view of it are constant-initialised, so static initialisers in other
// files can read the texts whatever order they run in.
const std::span<const MessageEntry<ArchiveMessage>> kArchiveMessagesZhHans = kTable;

}  // namespace kavelo
