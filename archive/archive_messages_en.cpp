// The archive readers' texts in English.
#include <array>

#include "archive_messages.h"

namespace kavelo {

namespace {
using M = ArchiveMessage;
// Placeholders are numbered by argument, so a row can use only what its caller passes: GameFolder
// hands ArchiveMissing and ArchiveOpenFailed one argument, the path, and %2 there would have
// nothing to show. FilterFoundToken and FilterFoundEnd are fragments worded to complete "but found
// ...", hence no capital or full stop, and FilterAtColumn fits around a finished message. Nested,
// they can read: expected a number after '>=' but found the end of the filter at column 7. More
// rows than kArchiveMessageCount do not compile, but a forgotten row need not stop the build, so
// add the enumerator and its row together.
constexpr std::array<MessageEntry<ArchiveMessage>, kArchiveMessageCount> kTable = {{
    {M::NotOpen, "The file is not open yet"},
    {M::NumberOutOfRange, "Number out of range [0 - %1]"},
    {M::ReadIndexFailed, "Reading the index failed"},
    {M::DataTooLong, "Data length above the limit [%1]"},
    {M::DecodeFailed, "Decoding failed"},
    {M::DecodeErrorAtOffset, "Decoding error: offset [%1]"},
    {M::HiddenPaletteUnavailable, "Cannot open the hidden palette"},
    {M::AnimationIncomplete, "Animation data incomplete: ID=%1"},
    {M::NoSuchAnimation, "No such animation: ID=%1, direction=%2, action=%3"},
    {M::ReadAnimationIndexFailed, "Reading the animation index failed: ID=%1"},
    {M::BadFrameCount, "Invalid animation frame count: ID=%1, frames=%2"},
    {M::AnimationTooLarge, "Animation data too large: ID=%1"},
    {M::CanvasTooLarge, "Canvas too large [%1 x %2]"},
    {M::HeaderIncomplete, "Data header incomplete: length [%1]"},
    {M::HeaderPastEnd, "Data header beyond the end of the file"},
    {M::ReadFailed, "Reading the archive file failed: %1"},
    {M::ArchiveMissing, "%1 does not exist"},
    {M::ArchiveOpenFailed, "Opening %1 failed"},
    {M::NoPaletteFiles, "No palette file found"},
    {M::PaletteOpenFailed, "%1 could not be opened"},
    {M::FilterExpectedEnd, "expected 'and', 'or' or the end of the filter but found %1"},
    {M::FilterBangAlone, "unexpected character '!' (for 'not equal' write !=)"},
    {M::FilterUnexpectedCharacter, "unexpected character '%1'"},
    {M::FilterNotWholeNumber, "'%1' is not a whole number"},
    {M::FilterNumberTooLarge, "'%1' is too large"},
    {M::FilterTooDeep, "the filter is nested too deeply"},
    {M::FilterUnclosedParenthesis, "expected ')' to close the '(' at column %1 but found %2"},
    {M::FilterExpectedField, "expected a field name, 'not' or '(' but found %1"},
    {M::FilterUnknownField, "unknown field '%1' (fields: %2)"},
    {M::FilterExpectedOperator, "expected =, !=, <, <=, > or >= after '%1' but found %2"},
    {M::FilterRangeOperator, "a range A..B goes with = or !=, not '%1'"},
    {M::FilterEmptyRange, "empty range: %1 is greater than %2"},
    {M::FilterExpectedNumber, "expected a number after '%1' but found %2"},
    {M::FilterFoundToken, "'%1'"},
    {M::FilterFoundEnd, "the end of the filter"},
    {M::FilterAtColumn, "%1 at column %2"},
    {M::FilterStatusWithoutComparison,
     "the field 'status' needs another installation to compare with (export-pictures --against, or Compare… on the "
     "browse page)"},
    {M::FilterUnknownStatus, "unknown status '%1' (statuses: %2)"},
}};
}  // namespace

// The span holds just a pointer and a length into kTable and copies no row. The table has static
// storage duration, so the view stays valid for as long as the program runs.
const std::span<const MessageEntry<ArchiveMessage>> kArchiveMessagesEn = kTable;

}  // namespace kavelo
