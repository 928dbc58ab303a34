#include "picture_reader.h"

#include <cstring>
#include <string>

#include "archive_error.h"
#include "picture_decoder.h"

namespace kavelo {

std::int32_t PictureCount(const ArchiveTable& table, DataSet set) {
    if (!table.IsOpen(set, ArchiveKind::PictureIndex)) return 0;
    // The count is taken from the file's length at every call; a trailing
    // partial record does not count.
    const ArchiveFile& index = table.entry(set, ArchiveKind::PictureIndex);
    const std::uint64_t records = index.Length() / kIndexRecordSize;
    return records > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(records);
}

std::size_t ReadPictureRecord(const ArchiveTable& table, DataSet set, std::int32_t number, PictureInfo& info,
                              std::vector<std::uint8_t>& record) {
    if (!table.IsOpen(set, ArchiveKind::PictureIndex) || !table.IsOpen(set, ArchiveKind::PictureData))
        throw ArchiveError(ArchiveMessage::NotOpen);
    const std::int32_t count = PictureCount(table, set);
    if (number < 0 || number >= count)
        throw ArchiveError(ArchiveMessage::NumberOutOfRange, {std::to_string(static_cast<std::int64_t>(count) - 1)});

    // Both reads name their own offsets (through the calling thread's
    // windows): nothing here moves a position that another thread reading
    // the same files relies on.
    const ArchiveFile& index = table.entry(set, ArchiveKind::PictureIndex);
    std::uint8_t bytes[kIndexRecordSize] = {};
    if (index.ReadNear(static_cast<std::uint64_t>(number) * kIndexRecordSize, bytes, sizeof bytes) != sizeof bytes)
        throw ArchiveError(ArchiveMessage::ReadIndexFailed);
    std::memcpy(&info, bytes, sizeof info);

    if (info.dataLength > kMaxDataLength)
        throw ArchiveError(ArchiveMessage::DataTooLong, {std::to_string(info.dataLength)});
    const ArchiveFile& data = table.entry(set, ArchiveKind::PictureData);
    record.assign(info.dataLength, 0);
    // A record that runs past the end of the data file keeps zeros there.
    return data.ReadNear(info.dataOffset, record.data(), record.size());
}

void ReadPicture(const ArchiveTable& table, DataSet set, std::int32_t number, PictureImage& image, bool wantPalette) {
    std::vector<std::uint8_t> record;
    image.unread = 0;
    const std::size_t got = ReadPictureRecord(table, set, number, image.info, record);
    image.unread = static_cast<std::uint32_t>(record.size() - got);
    DecodePictureRecord(record, image, wantPalette);
}

void DecodePictureRecord(std::span<const std::uint8_t> record, PictureImage& image, bool wantPalette) {
    const std::int32_t paletteLength = DecodePicture(image.info, record, image.pixels);
    if (paletteLength == kNotDecodable) throw ArchiveError(ArchiveMessage::DecodeFailed);
    if (wantPalette) {
        const std::size_t length = static_cast<std::size_t>(paletteLength);
        PaletteFromBytes(image.pixels.data() + image.pixels.size() - length, length, image.ownPalette);
    }
}

}  // namespace kavelo
