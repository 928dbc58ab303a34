/*
 * Turns index records and data record headers into PictureFields, the flat array of 64-bit values
 * that listings and filters read. FieldsOfRecord fills the twelve values known from the index, and
 * TakeDataHeader then adds version and palette length or leaves an error text. ReadPictureFields
 * does this for one picture, while ScanPictures walks the whole index in blocks and hands each
 * result to a callback. Both demand that the index and the data file are open, and both send the
 * record length through RefuseLength before any header byte is read.
 */
#include "picture_fields.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "archive_error.h"
#include "archive_reader.h"
#include "picture_decoder.h"
#include "picture_reader.h"

namespace kavelo {

// The order must stay that of PictureField, because FindPictureField casts the position in this
// array straight to the enum. "width" stands at position 6, which is PictureField::Width.
const std::array<const char*, kPictureFieldCount> kPictureFieldNames = {
    "index",  "number",        "dataOffset",     "dataLength", "offsetX",   "offsetY", "width",
    "height", "footprintEast", "footprintSouth", "passable",   "mapNumber", "version", "paletteLength",
};

namespace {

// Folds ASCII letters only and ignores the locale; other bytes compare exactly.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

void Set(PictureFields& fields, PictureField field, std::int64_t value) {
    fields.values[static_cast<std::size_t>(field)] = value;
}

}  // namespace

std::optional<PictureField> FindPictureField(std::string_view name) {
    for (int f = 0; f < kPictureFieldCount; ++f)
        if (EqualIgnoringCase(name, kPictureFieldNames[static_cast<std::size_t>(f)])) return static_cast<PictureField>(f);
    return std::nullopt;
}

// Version and PaletteLength stay 0 with headerRead false, so Has reports them as missing until
// TakeDataHeader succeeds.
PictureFields FieldsOfRecord(std::int32_t index, const PictureInfo& info) {
    PictureFields fields;
    Set(fields, PictureField::Index, index);
    Set(fields, PictureField::Number, info.number);
    Set(fields, PictureField::DataOffset, info.dataOffset);
    Set(fields, PictureField::DataLength, info.dataLength);
    Set(fields, PictureField::OffsetX, info.offsetX);
    Set(fields, PictureField::OffsetY, info.offsetY);
    Set(fields, PictureField::Width, info.width);
    Set(fields, PictureField::Height, info.height);
    Set(fields, PictureField::FootprintEast, info.footprintEast);
    Set(fields, PictureField::FootprintSouth, info.footprintSouth);
    Set(fields, PictureField::Passable, info.passable);
    Set(fields, PictureField::MapNumber, info.mapNumber);
    return fields;
}

namespace {

// The header's fields from the got bytes read at the record's start (at
// most the long header's size).
void TakeDataHeader(const PictureInfo& info, const std::uint8_t* header, std::size_t got, PictureFields& fields) {
    fields.headerRead = false;
    // The version byte says how long the header is: 16 bytes up to version
    // 1, 20 from version 2 on, the last four the own palette's length.
    if (got <= kVersionOffset) {
        // Too few bytes for the version has two causes: a dataLength of 2 means the record itself
        // is too short, while a dataLength of 500 with nothing read means the data file ends
        // first.
        fields.error = info.dataLength <= kVersionOffset ? MessageText(ArchiveMessage::HeaderIncomplete, {std::to_string(info.dataLength)})
                                                         : MessageText(ArchiveMessage::HeaderPastEnd);
        return;
    }
    const std::uint8_t version = header[kVersionOffset];
    const std::size_t headerSize = version >= 2 ? kLongHeaderSize : kShortHeaderSize;
    // Must come before the test of got. A version 2 record of 18 bytes yields at most 18, and
    // would otherwise be reported as running past the end of the file.
    if (info.dataLength < headerSize) {
        fields.error = MessageText(ArchiveMessage::HeaderIncomplete, {std::to_string(info.dataLength)});
        return;
    }
    if (got < headerSize) {
        fields.error = MessageText(ArchiveMessage::HeaderPastEnd);
        return;
    }
    std::uint32_t paletteLength = 0;
    // Copied with memcpy because the byte buffer need not be aligned for a 32-bit value. Versions
    // 0 and 1 keep the length 0.
    if (version >= 2) std::memcpy(&paletteLength, header + kPaletteLengthOffset, sizeof paletteLength);
    Set(fields, PictureField::Version, version);
    Set(fields, PictureField::PaletteLength, paletteLength);
    fields.headerRead = true;
    // Removes the text of an earlier failed attempt when the same fields are filled again.
    fields.error.clear();
}

// As the reader refuses such a record before reading any of it.
bool RefuseLength(const PictureInfo& info, PictureFields& fields) {
    // A length of exactly kMaxDataLength is still accepted.
    if (info.dataLength <= kMaxDataLength) return false;
    fields.headerRead = false;
    fields.error = MessageText(ArchiveMessage::DataTooLong, {std::to_string(info.dataLength)});
    return true;
}

// Never asks for more than the record holds: a 12-byte record gives 12, so bytes of a neighbouring
// record are not taken for its header.
std::size_t HeaderBytes(const PictureInfo& info) { return std::min<std::size_t>(info.dataLength, kLongHeaderSize); }

}  // namespace

// Failure is reported through fields.error only, and the values from the index record stay as they
// are.
void ReadDataHeader(const ArchiveTable& table, DataSet set, const PictureInfo& info, PictureFields& fields) {
    if (RefuseLength(info, fields)) return;
    std::uint8_t header[kLongHeaderSize] = {};
    const std::size_t got =
        table.entry(set, ArchiveKind::PictureData).ReadNear(info.dataOffset, header, HeaderBytes(info));
    TakeDataHeader(info, header, got, fields);
}

namespace {
// Index records read at a time by a scan: 640 KiB.
constexpr std::size_t kScanRecords = 16384;
}  // namespace

void ScanPictures(const ArchiveTable& table, DataSet set, bool withHeaders,
                  const std::function<void(const PictureFields&)>& visit) {
    // Both files are required even when no headers are wanted.
    if (!table.IsOpen(set, ArchiveKind::PictureIndex) || !table.IsOpen(set, ArchiveKind::PictureData))
        throw ArchiveError(ArchiveMessage::NotOpen);
    const auto count = static_cast<std::size_t>(PictureCount(table, set));
    const ArchiveFile& index = table.entry(set, ArchiveKind::PictureIndex);
    // The headers of consecutive pictures mostly lie close together in the
    // data file: through a reader's window most cost no system call. One
    // pread per header made a listing of 100 000 pictures spend 0.39 s in
    // the kernel, against 0.03 s this way.
    ArchiveReader data(table.entry(set, ArchiveKind::PictureData));
    // Reused for each picture without clearing; TakeDataHeader looks only at bytes covered by the
    // count it is given.
    std::uint8_t header[kLongHeaderSize];
    std::vector<std::uint8_t> bytes;
    // 40000 records are read as blocks of 16384, 16384 and 7232.
    for (std::size_t first = 0; first < count;) {
        const std::size_t n = std::min(kScanRecords, count - first);
        bytes.resize(n * kIndexRecordSize);
        // An index that shrank meanwhile ends the scan at its last whole record.
        const std::size_t got = index.ReadAt(first * kIndexRecordSize, bytes.data(), bytes.size()) / kIndexRecordSize;
        for (std::size_t i = 0; i < got; ++i) {
            PictureInfo info;
            std::memcpy(&info, bytes.data() + i * kIndexRecordSize, sizeof info);
            PictureFields fields = FieldsOfRecord(static_cast<std::int32_t>(first + i), info);
            if (withHeaders && !RefuseLength(info, fields)) {
                // A failed Seek counts as zero bytes read, so the picture gets an error text and
                // the scan goes on.
                const std::size_t headerRead = data.Seek(info.dataOffset) ? data.Read(header, HeaderBytes(info)) : 0;
                TakeDataHeader(info, header, headerRead, fields);
            }
            // The fields live only for this call; a visitor that needs them later must copy them.
            visit(fields);
        }
        if (got < n) break;
        first += n;
    }
}

PictureFields ReadPictureFields(const ArchiveTable& table, DataSet set, std::int32_t number, bool withHeader) {
    if (!table.IsOpen(set, ArchiveKind::PictureIndex) || !table.IsOpen(set, ArchiveKind::PictureData))
        throw ArchiveError(ArchiveMessage::NotOpen);
    const std::int32_t count = PictureCount(table, set);
    // Valid numbers run from 0 to count - 1, and the message names that upper bound. An empty
    // index refuses every number.
    if (number < 0 || number >= count)
        throw ArchiveError(ArchiveMessage::NumberOutOfRange, {std::to_string(static_cast<std::int64_t>(count) - 1)});
    PictureInfo info;
    std::uint8_t bytes[kIndexRecordSize] = {};
    // A partly read record is an error here, whereas ScanPictures just stops at it.
    if (table.entry(set, ArchiveKind::PictureIndex)
            .ReadNear(static_cast<std::uint64_t>(number) * kIndexRecordSize, bytes, sizeof bytes) != sizeof bytes)
        throw ArchiveError(ArchiveMessage::ReadIndexFailed);
    std::memcpy(&info, bytes, sizeof info);
    PictureFields fields = FieldsOfRecord(number, info);
    // An unreadable header does not throw: the caller still gets the index values, with the reason
    // in error.
    if (withHeader) ReadDataHeader(table, set, info, fields);
    return fields;
}

}  // namespace kavelo
