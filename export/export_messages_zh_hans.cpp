// The writers' texts in simplified Chinese: the original texts, byte for byte.
#include <array>

#include "export_messages.h"

namespace kavelo {

namespace {
using M = ExportMessage;
constexpr std::array<MessageEntry<ExportMessage>, kExportMessageCount> kTable = {{
    {M::BadPictureSize, "图片尺寸无效[%1x%2]"},
    {M::BadCanvasSize, "动画画布尺寸无效[%1x%2]"},
    {M::CompressFailed, "图片压缩失败"},
    {M::BadFramePosition, "动画帧位置无效[%1]"},
    {M::OpenFailed, "打开文件[%1]失败"},
    {M::WriteFailed, "写入文件[%1]失败"},
    {M::NotPictureFormat, "图片不能保存为%1格式"},
    {M::PictureBatchStopped, "保存图片[%1]时出错: %2。此前已向%4写入%3个文件。"},
    {M::AnimationBatchStopped, "保存动画[ID=%1, 方向=%2, 动作=%3]时出错: %4。此前已向%6写入%5个文件。"},
}};
}  // namespace

const std::span<const MessageEntry<ExportMessage>> kExportMessagesZhHans = kTable;

}  // namespace kavelo
