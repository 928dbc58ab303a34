// The import and restore texts in traditional Chinese, converted from the original
// (simplified) texts character by character and read over.
#include <array>

#include "pack_messages.h"

namespace kavelo {

namespace {
using M = PackMessage;
// Same rows and same order as the simplified table, with the same %n in each text. Option and
// command names such as --nearest and export-pictures stay untranslated, because the user has to
// type them as they are. A change to a simplified text has to be carried over here by hand;
// nothing in the build compares the two.
constexpr std::array<MessageEntry<PackMessage>, kPackMessageCount> kTable = {{
    {M::BadFileName, "%1: 文件名不是前綴%2、數據集數字和圖片編號(export-pictures 的命名方式)"},
    {M::WrongEdition, "%1: 文件名屬於數據集%2, 而不是要導入的數據集%3"},
    {M::NumberNotInEdition, "%1: 數據集中沒有圖片%2(編號0至%3)"},
    {M::TwoFilesForPicture, "圖片%1有兩個文件: %2 和 %3"},
    {M::NotPngOrBmp, "%1: 不是PNG或BMP文件"},
    {M::NoPicturesIn, "%1: 文件夾中沒有PNG或BMP文件"},
    {M::PathMissing, "%1: 文件或文件夾不存在"},
    {M::ReadFailed, "%1: 無法讀取: %2"},
    {M::DamagedPng, "%1: PNG文件已損壞: %2"},
    {M::AnimatedPng, "%1: 是動畫PNG, 不是圖片"},
    {M::DamagedBmp, "%1: BMP文件已損壞: %2"},
    {M::UnsupportedBmp, "%1: 無法導入這種BMP文件: %2"},
    {M::EmptyPicture, "%1: 圖片沒有像素"},
    {M::PictureTooLarge, "%1: 圖片太大(%2 x %3)"},
    {M::ColourNotInPalette, "%1: x %2, y %3 處的顏色%4不在圖片的調色板中(--nearest 可映射到最接近的顏色)"},
    {M::OldPictureUnreadable, "無法讀取圖片%1: %2"},
    {M::ArchivesNotOpen, "數據集%1的圖片檔案未打開"},
    {M::DataFileFull, "%1: 新圖片將超出索引可尋址的4 GiB"},
    {M::InstallationChanged, "%1在讀取後已被修改; 未寫入任何內容"},
    {M::Locked, "此安裝目錄上正在進行另一個導入或恢復(%1)"},
    {M::WriteFailed, "寫入%1失敗: %2"},
    {M::NoBackup, "%1中沒有備份"},
    {M::BackupDamaged, "備份清單%1已損壞"},
    {M::BackupDoesNotFit, "%1長%2字節, 比備份中的%3字節短; 它被其他程序修改過"},
    {M::OutNotEmpty, "%1已存在且不是空文件夾"},
    {M::OutInsideGame, "%1位於安裝目錄之內"},
    {M::Interrupted, "在第%1步後中斷"},
}};
}  // namespace

// Only this span is visible outside the file. It takes its length from the array, so it covers
// kPackMessageCount entries.
const std::span<const MessageEntry<PackMessage>> kPackMessagesZhHant = kTable;

}  // namespace kavelo
