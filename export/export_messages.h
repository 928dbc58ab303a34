#pragma once

#include <span>
#include <string>
#include <vector>

#include "language.h"
#include "message_table.h"

namespace kavelo {

// Every text the writers and the batch loops show the user, by code. The
// texts live in one table per language (export_messages_zh_hans.cpp,
// export_messages_zh_hant.cpp,
// export_messages_en.cpp); parameters in the comments are %1, %2, … in
// order.
enum class ExportMessage {
    BadPictureSize,         // width, height
    BadCanvasSize,          // width, height of an animation's canvas
    CompressFailed,         // deflate refused the picture
    BadFramePosition,       // frame index
    OpenFailed,             // file name with its extension
    WriteFailed,            // file name with its extension
    NotPictureFormat,       // format name
    PictureBatchStopped,    // physical number, error text, files written, folder
    AnimationBatchStopped,  // record id, direction, action, error text, files written, folder
};
inline constexpr int kExportMessageCount = static_cast<int>(ExportMessage::AnimationBatchStopped) + 1;

extern const std::span<const MessageEntry<ExportMessage>> kExportMessagesZhHans;
extern const std::span<const MessageEntry<ExportMessage>> kExportMessagesZhHant;
extern const std::span<const MessageEntry<ExportMessage>> kExportMessagesEn;

// The message in a language (the process language when none is given).
std::string MessageText(ExportMessage code, const std::vector<std::string>& args = {});
std::string MessageText(ExportMessage code, const std::vector<std::string>& args, Language language);

}  // namespace kavelo
