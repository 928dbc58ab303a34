#pragma once

#include <span>
#include <string>
#include <vector>

#include "language.h"
#include "message_table.h"

namespace kavelo {

// Every text of the import and restore path, by code. The texts live in one
// table per language (pack_messages_zh_hans.cpp,
// pack_messages_zh_hant.cpp, pack_messages_en.cpp);
// parameters in the comments are %1, %2, … in order.
enum class PackMessage {
    BadFileName,           // file, prefix
    WrongEdition,          // file, edition in the name, edition imported into
    NumberNotInEdition,    // file, number, last number of the edition
    TwoFilesForPicture,    // number, first file, second file
    NotPngOrBmp,           // file
    NoPicturesIn,          // folder
    PathMissing,           // path
    ReadFailed,            // file, the system's reason
    DamagedPng,            // file, what is wrong
    AnimatedPng,           // file
    DamagedBmp,            // file, what is wrong
    UnsupportedBmp,        // file, what kind
    EmptyPicture,          // file
    PictureTooLarge,       // file, width, height
    ColourNotInPalette,    // file, x, y, colour #RRGGBB
    OldPictureUnreadable,  // number, the reader's text
    ArchivesNotOpen,       // edition
    DataFileFull,          // data file
    InstallationChanged,   // file
    Locked,                // lock file
    WriteFailed,           // file, the system's reason
    NoBackup,              // backup folder
    BackupDamaged,         // manifest file
    BackupDoesNotFit,      // data file, its length now, the length in the backup
    OutNotEmpty,           // folder
    OutInsideGame,         // folder
    Interrupted,           // step (for the fault-injection point)
};
inline constexpr int kPackMessageCount = static_cast<int>(PackMessage::Interrupted) + 1;

extern const std::span<const MessageEntry<PackMessage>> kPackMessagesZhHans;
extern const std::span<const MessageEntry<PackMessage>> kPackMessagesZhHant;
extern const std::span<const MessageEntry<PackMessage>> kPackMessagesEn;

// The message in a language (the process language when none is given).
std::string MessageText(PackMessage code, const std::vector<std::string>& args = {});
std::string MessageText(PackMessage code, const std::vector<std::string>& args, Language language);

}  // namespace kavelo
