/*
 * Turns pixels and palette bytes into picture data records, and collects records with their index
 * entries in two memory buffers that Save writes out. MakePictureRecord prepares the payload and
 * MakeRecordFromStream puts the header before it; the archive writer then appends the result and
 * notes its position. WriteFile is the common way to disk, also for the animation archives.
 */
#include "picture_writer.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

#include "picture_decoder.h"
#include "run_writer.h"

namespace kavelo::demo {

std::vector<std::uint8_t> MakeRecordFromStream(std::uint8_t version, const std::vector<std::uint8_t>& stream,
                                               std::uint32_t paletteLength) {
    const std::size_t headerSize = version >= 2 ? kLongHeaderSize : kShortHeaderSize;
    std::vector<std::uint8_t> record(headerSize, 0);
    record[0] = 'R';
    record[1] = 'D';
    record[kVersionOffset] = version;
    // Only the long header has this field; a paletteLength passed with version 0 or 1 is dropped.
    if (version >= 2) std::memcpy(record.data() + kPaletteLengthOffset, &paletteLength, sizeof paletteLength);
    record.insert(record.end(), stream.begin(), stream.end());
    return record;
}

std::vector<std::uint8_t> MakePictureRecord(std::uint8_t version, const std::vector<std::uint8_t>& pixels,
                                            const std::vector<std::uint8_t>& paletteBytes) {
    if (version < 2 && !paletteBytes.empty()) throw std::invalid_argument("versions 0 and 1 carry no palette");
    std::vector<std::uint8_t> payload = pixels;
    payload.insert(payload.end(), paletteBytes.begin(), paletteBytes.end());
    // Every version other than 0 and 2 is coded, including high ones such as 83.
    const bool raw = version == 0 || version == 2;
    // The header gets the palette's size before coding: 768 palette bytes are recorded as 768
    // however short the stream becomes.
    return MakeRecordFromStream(version, raw ? payload : EncodeRuns(payload),
                                static_cast<std::uint32_t>(paletteBytes.size()));
}

std::int32_t PictureArchiveWriter::Add(PictureInfo info, const std::vector<std::uint8_t>& record) {
    // Must be read before the insert below, while the size is still where this record will start.
    // info is a copy, so the caller's offset and length are replaced only here.
    info.dataOffset = static_cast<std::uint32_t>(data_.size());
    info.dataLength = static_cast<std::uint32_t>(record.size());
    data_.insert(data_.end(), record.begin(), record.end());
    return AddIndexOnly(info);
}

std::int32_t PictureArchiveWriter::AddIndexOnly(const PictureInfo& info) {
    // The struct's memory is the file record, so changing the layout of PictureInfo changes the
    // file format, and count() is right only while its size equals kIndexRecordSize.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&info);
    index_.insert(index_.end(), bytes, bytes + sizeof info);
    return count() - 1;
}

void PictureArchiveWriter::AppendData(const std::vector<std::uint8_t>& bytes) {
    data_.insert(data_.end(), bytes.begin(), bytes.end());
}

void PictureArchiveWriter::Save(const std::filesystem::path& indexPath, const std::filesystem::path& dataPath) const {
    WriteFile(indexPath, index_);
    WriteFile(dataPath, data_);
}

PictureInfo MakeInfo(std::int32_t number, std::int32_t width, std::int32_t height, std::int32_t offsetX,
                     std::int32_t offsetY, std::int32_t mapNumber) {
    // The braces give the fields not set below defined values, which matters because the whole
    // struct is written to the index.
    PictureInfo info{};
    info.number = number;
    info.width = width;
    info.height = height;
    info.offsetX = offsetX;
    info.offsetY = offsetY;
    info.mapNumber = mapNumber;
    return info;
}

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    // A bare file name has no parent folder to create.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // One check covers opening and writing, since a stream that failed to open stays failed.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace kavelo::demo
