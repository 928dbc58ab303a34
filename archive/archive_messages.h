#pragma once

#include <span>
#include <string>
#include <vector>

#include "language.h"
#include "message_table.h"

namespace kavelo {

// Every text the archive readers show the user, by code. The texts live in
// one table per language (archive_messages_zh_hans.cpp,
// archive_messages_zh_hant.cpp, archive_messages_en.cpp); parameters in
// the comments are %1, %2, … in order.
enum class ArchiveMessage {
    NotOpen,                   // the archive file is not open
    NumberOutOfRange,          // last valid number
    ReadIndexFailed,           // an index record could not be read
    DataTooLong,               // the record's data length
    DecodeFailed,              // a picture the decoder refuses
    DecodeErrorAtOffset,       // offset of the bad command after the header
    HiddenPaletteUnavailable,  // the V3 picture index is not open
    AnimationIncomplete,       // record id
    NoSuchAnimation,           // record id, direction, action
    ReadAnimationIndexFailed,  // record id
    BadFrameCount,             // record id, frame count
    AnimationTooLarge,         // record id
    CanvasTooLarge,            // width, height
    HeaderIncomplete,          // the record's data length
    HeaderPastEnd,             // a data header cut off by the end of the file
    ReadFailed,                // the system's reason for a read it refused
    ArchiveMissing,            // search path; a line of the hint log
    ArchiveOpenFailed,         // full path; a line of the hint log
    NoPaletteFiles,            // a line of the hint log
    PaletteOpenFailed,         // full path; a line of the hint log
    // Mistakes in a filter; what was found is FilterFoundToken or FilterFoundEnd.
    FilterExpectedEnd,        // what was found
    FilterBangAlone,
    FilterUnexpectedCharacter, // the character
    FilterNotWholeNumber,     // the text
    FilterNumberTooLarge,     // the number
    FilterTooDeep,
    FilterUnclosedParenthesis, // the '(' column, what was found
    FilterExpectedField,      // what was found
    FilterUnknownField,       // the name, the list of fields
    FilterExpectedOperator,   // the field, what was found
    FilterRangeOperator,      // the operator
    FilterEmptyRange,         // low, high
    FilterExpectedNumber,     // the token before, what was found
    FilterFoundToken,         // a token
    FilterFoundEnd,
    FilterAtColumn,           // the mistake, its column
    FilterStatusWithoutComparison,
    FilterUnknownStatus,      // the word, the list of words
};
inline constexpr int kArchiveMessageCount = static_cast<int>(ArchiveMessage::FilterUnknownStatus) + 1;

extern const std::span<const MessageEntry<ArchiveMessage>> kArchiveMessagesZhHans;
extern const std::span<const MessageEntry<ArchiveMessage>> kArchiveMessagesZhHant;
extern const std::span<const MessageEntry<ArchiveMessage>> kArchiveMessagesEn;

// The message in a language (the process language when none is given).
std::string MessageText(ArchiveMessage code, const std::vector<std::string>& args = {});
std::string MessageText(ArchiveMessage code, const std::vector<std::string>& args, Language language);

}  // namespace kavelo
