// The writers' texts in English.
#include <array>

#include "export_messages.h"

namespace kavelo {

namespace {
using M = ExportMessage;
// The numbers, not the word order, pick the argument: PictureBatchStopped names the folder (%4)
// before the file count (%3). One row more than kExportMessageCount does not compile.
constexpr std::array<MessageEntry<ExportMessage>, kExportMessageCount> kTable = {{
    {M::BadPictureSize, "Invalid picture size [%1x%2]"},
    {M::BadCanvasSize, "Invalid animation canvas size [%1x%2]"},
    {M::CompressFailed, "Compressing the picture failed"},
    {M::BadFramePosition, "Invalid animation frame position [%1]"},
    {M::OpenFailed, "Opening file [%1] failed"},
    {M::WriteFailed, "Writing file [%1] failed"},
    {M::NotPictureFormat, "Pictures cannot be saved in %1 format"},
    {M::PictureBatchStopped, "Error saving picture [%1]: %2. Files written to %4 before it: %3."},
    {M::AnimationBatchStopped,
     "Error saving animation [ID=%1, direction=%2, action=%3]: %4. Files written to %6 before it: %5."},
}};
}  // namespace

// The span refers to kTable, which lives as long as the program. The header's extern declaration
// gives this const object external linkage.
const std::span<const MessageEntry<ExportMessage>> kExportMessagesEn = kTable;

}  // namespace kavelo
