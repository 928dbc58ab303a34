// The archive readers' texts in traditional Chinese, converted from the original
// (simplified) texts character by character and read over.
#include <array>

#include "archive_messages.h"

namespace kavelo {

namespace {
using M = ArchiveMessage;
// Converting the simplified table again would undo differences made here:
// FilterStatusWithoutComparison quotes the button as 「對比…」, where the simplified row has “ ”
// around it. The start of a text also decides its place on the settings page, because HintLog
// sorts the rendered lines by bytes. ArchiveMissing begins with the path, so a path starting with
// an ASCII character such as C or / comes before every ArchiveOpenFailed line, which begins with
// 打, a byte above 127.
constexpr std::array<MessageEntry<ArchiveMessage>, kArchiveMessageCount> kTable = {{
    {M::NotOpen, "文件還未打開"},
    {M::NumberOutOfRange, "編號超出範圍[0 - %1]"},
    {M::ReadIndexFailed, "讀取索引失敗"},
    {M::DataTooLong, "數據長度超出上限[%1]"},
    {M::DecodeFailed, "解碼失敗"},
    {M::DecodeErrorAtOffset, "解碼錯誤:偏移[%1]"},
    {M::HiddenPaletteUnavailable, "無法打開隱藏調色板"},
    {M::AnimationIncomplete, "動畫數據不完整: ID=%1"},
    {M::NoSuchAnimation, "無此動畫: ID=%1, 方向=%2, 動作=%3"},
    {M::ReadAnimationIndexFailed, "讀取動畫索引失敗: ID=%1"},
    {M::BadFrameCount, "動畫幀數無效: ID=%1, 幀數=%2"},
    {M::AnimationTooLarge, "動畫數據過大: ID=%1"},
    {M::CanvasTooLarge, "畫布過大[%1 x %2]"},
    {M::HeaderIncomplete, "數據頭不完整: 長度[%1]"},
    {M::HeaderPastEnd, "數據頭超出文件末尾"},
    {M::ReadFailed, "讀取檔案文件失敗: %1"},
    {M::ArchiveMissing, "%1不存在"},
    {M::ArchiveOpenFailed, "打開%1失敗"},
    {M::NoPaletteFiles, "未找到調色板文件"},
    {M::PaletteOpenFailed, "%1打開失敗"},
    {M::FilterExpectedEnd, "應為 'and'、'or' 或篩選條件的結尾，卻是%1"},
    {M::FilterBangAlone, "意外的字符 '!'（“不等於”請寫 !=）"},
    {M::FilterUnexpectedCharacter, "意外的字符 '%1'"},
    {M::FilterNotWholeNumber, "'%1' 不是整數"},
    {M::FilterNumberTooLarge, "'%1' 太大"},
    {M::FilterTooDeep, "篩選條件嵌套太深"},
    {M::FilterUnclosedParenthesis, "缺少 ')' 來閉合第 %1 列的 '('，卻是%2"},
    {M::FilterExpectedField, "應為字段名、'not' 或 '('，卻是%1"},
    {M::FilterUnknownField, "未知字段 '%1'（字段：%2）"},
    {M::FilterExpectedOperator, "'%1' 之後應為 =、!=、<、<=、> 或 >=，卻是%2"},
    {M::FilterRangeOperator, "範圍 A..B 只能用 = 或 !=，不能用 '%1'"},
    {M::FilterEmptyRange, "空範圍：%1 大於 %2"},
    {M::FilterExpectedNumber, "'%1' 之後應為數字，卻是%2"},
    {M::FilterFoundToken, " '%1'"},
    {M::FilterFoundEnd, "篩選條件的結尾"},
    {M::FilterAtColumn, "%1（第 %2 列）"},
    {M::FilterStatusWithoutComparison,
     "字段 'status' 需要另一個用來對比的安裝（export-pictures --against，或瀏覽頁的「對比…」）"},
    {M::FilterUnknownStatus, "未知狀態 '%1'（狀態：%2）"},
}};
}  // namespace

// A const at namespace scope is local to its file unless an earlier declaration makes it extern,
// so archive_messages.h has to be included before this definition for other files to link to it.
const std::span<const MessageEntry<ArchiveMessage>> kArchiveMessagesZhHant = kTable;

}  // namespace kavelo
