// The writers' texts in traditional Chinese, converted from the original
// (simplified) texts character by character and read over.
#include <array>

#include "export_messages.h"

namespace kavelo {

namespace {
using M = ExportMessage;
constexpr std::array<MessageEntry<ExportMessage>, kExportMessageCount> kTable = {{
    {M::BadPictureSize, "圖片尺寸無效[%1x%2]"},
    {M::BadCanvasSize, "動畫畫布尺寸無效[%1x%2]"},
    {M::CompressFailed, "圖片壓縮失敗"},
    {M::BadFramePosition, "動畫幀位置無效[%1]"},
    {M::OpenFailed, "打開文件[%1]失敗"},
    {M::WriteFailed, "寫入文件[%1]失敗"},
    {M::NotPictureFormat, "圖片不能保存為%1格式"},
    {M::PictureBatchStopped, "保存圖片[%1]時出錯: %2。此前已向%4寫入%3個文件。"},
    {M::AnimationBatchStopped, "保存動畫[ID=%1, 方向=%2, 動作=%3]時出錯: %4。此前已向%6寫入%5個文件。"},
}};
}  // namespace

const std::span<const MessageEntry<ExportMessage>> kExportMessagesZhHant = kTable;

}  // namespace kavelo
