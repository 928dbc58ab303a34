// The import and restore texts in English.
#include <array>

#include "pack_messages.h"

namespace kavelo {

namespace {
using M = PackMessage;
// The rows stand in the order of the enum. The array takes its size from kPackMessageCount, so a
// row too many does not compile, but a missing one leaves an empty entry at the end without an
// error. The numbers name the arguments, not their order in the sentence: ColourNotInPalette gets
// file, x, y and colour, and this text puts %4 before %2 and %3.
constexpr std::array<MessageEntry<PackMessage>, kPackMessageCount> kTable = {{
    {M::BadFileName, "%1: the name is not prefix %2, edition digit and picture number (as export-pictures names files)"},
    {M::WrongEdition, "%1: the name is of edition %2, not of edition %3 being imported into"},
    {M::NumberNotInEdition, "%1: the edition has no picture %2 (numbers 0 to %3)"},
    {M::TwoFilesForPicture, "two files for picture %1: %2 and %3"},
    {M::NotPngOrBmp, "%1: not a PNG or BMP file"},
    {M::NoPicturesIn, "%1: no PNG or BMP files in this folder"},
    {M::PathMissing, "%1: no such file or folder"},
    {M::ReadFailed, "%1: cannot be read: %2"},
    {M::DamagedPng, "%1: damaged PNG file: %2"},
    {M::AnimatedPng, "%1: an animated PNG, not a picture"},
    {M::DamagedBmp, "%1: damaged BMP file: %2"},
    {M::UnsupportedBmp, "%1: BMP files of this kind cannot be imported: %2"},
    {M::EmptyPicture, "%1: the picture has no pixels"},
    {M::PictureTooLarge, "%1: the picture is too large (%2 x %3)"},
    {M::ColourNotInPalette, "%1: the colour %4 at x %2, y %3 is not in the picture's palette (--nearest maps it to the nearest)"},
    {M::OldPictureUnreadable, "picture %1 cannot be read: %2"},
    {M::ArchivesNotOpen, "the picture archives of edition %1 are not open"},
    {M::DataFileFull, "%1: the new pictures would lie beyond the 4 GiB the index can address"},
    {M::InstallationChanged, "%1 has changed since it was read; nothing was written"},
    {M::Locked, "another import or restore is running on this installation (%1)"},
    {M::WriteFailed, "writing %1 failed: %2"},
    {M::NoBackup, "no backup in %1"},
    {M::BackupDamaged, "the backup's manifest %1 is damaged"},
    {M::BackupDoesNotFit, "%1 is %2 bytes long, shorter than the %3 bytes of the backup; it was changed by something else"},
    {M::OutNotEmpty, "%1 exists and is not an empty folder"},
    {M::OutInsideGame, "%1 lies inside the installation"},
    {M::Interrupted, "interrupted after step %1"},
}};
}  // namespace

// The header's extern declaration gives this const object external linkage; without that include
// it would be private to this file and the lookup would not link. The span only points at kTable,
// which lives as long as the program.
const std::span<const MessageEntry<PackMessage>> kPackMessagesEn = kTable;

}  // namespace kavelo
