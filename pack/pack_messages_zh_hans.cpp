// The import and restore texts in simplified Chinese: the original texts, byte for byte.
#include <array>

#include "pack_messages.h"

namespace kavelo {

namespace {
using M = PackMessage;
// A new PackMessage needs its row here at the same place as in the enum and in the other two
// tables. Each %n must keep the meaning the enum's comment gives it, since the callers pass one
// argument list whatever the language: in BackupDoesNotFit, %2 is the length now and %3 the length
// in the backup.
constexpr std::array<MessageEntry<PackMessage>, kPackMessageCount> kTable = {{
    {M::BadFileName, "%1: 文件名不是前缀%2、数据集数字和图片编号(export-pictures 的命名方式)"},
    {M::WrongEdition, "%1: 文件名属于数据集%2, 而不是要导入的数据集%3"},
    {M::NumberNotInEdition, "%1: 数据集中没有图片%2(编号0至%3)"},
    {M::TwoFilesForPicture, "图片%1有两个文件: %2 和 %3"},
    {M::NotPngOrBmp, "%1: 不是PNG或BMP文件"},
    {M::NoPicturesIn, "%1: 文件夹中没有PNG或BMP文件"},
    {M::PathMissing, "%1: 文件或文件夹不存在"},
    {M::ReadFailed, "%1: 无法读取: %2"},
    {M::DamagedPng, "%1: PNG文件已损坏: %2"},
    {M::AnimatedPng, "%1: 是动画PNG, 不是图片"},
    {M::DamagedBmp, "%1: BMP文件已损坏: %2"},
    {M::UnsupportedBmp, "%1: 无法导入这种BMP文件: %2"},
    {M::EmptyPicture, "%1: 图片没有像素"},
    {M::PictureTooLarge, "%1: 图片太大(%2 x %3)"},
    {M::ColourNotInPalette, "%1: x %2, y %3 处的颜色%4不在图片的调色板中(--nearest 可映射到最接近的颜色)"},
    {M::OldPictureUnreadable, "无法读取图片%1: %2"},
    {M::ArchivesNotOpen, "数据集%1的图片档案未打开"},
    {M::DataFileFull, "%1: 新图片将超出索引可寻址的4 GiB"},
    {M::InstallationChanged, "%1在读取后已被修改; 未写入任何内容"},
    {M::Locked, "此安装目录上正在进行另一个导入或恢复(%1)"},
    {M::WriteFailed, "写入%1失败: %2"},
    {M::NoBackup, "%1中没有备份"},
    {M::BackupDamaged, "备份清单%1已损坏"},
    {M::BackupDoesNotFit, "%1长%2字节, 比备份中的%3字节短; 它被其他程序修改过"},
    {M::OutNotEmpty, "%1已存在且不是空文件夹"},
    {M::OutInsideGame, "%1位于安装目录之内"},
    {M::Interrupted, "在第%1步后中断"},
}};
}  // namespace

// A view of the private table above, whose name can repeat in the other language files because
// each sits in an unnamed namespace.
const std::span<const MessageEntry<PackMessage>> kPackMessagesZhHans = kTable;

}  // namespace kavelo
