#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "archive_table.h"
#include "data_set.h"
#include "picture_info.h"

namespace kavelo {

// The fields a picture is listed and filtered by: its index record, where
// it stands, and two values of its data record's header.
enum class PictureField : int {
    Index,           // physical number
    Number,
    DataOffset,
    DataLength,
    OffsetX,
    OffsetY,
    Width,
    Height,
    FootprintEast,
    FootprintSouth,
    Passable,
    MapNumber,
    Version,         // from the data header
    PaletteLength,   // from the data header: own palette bytes, 0 when none
};
inline constexpr int kPictureFieldCount = 14;

// Field names in PictureField order, as listings print them.
extern const std::array<const char*, kPictureFieldCount> kPictureFieldNames;

// The field of that name, matched without regard to case.
std::optional<PictureField> FindPictureField(std::string_view name);

// True for the fields that need the data record's header.
inline constexpr bool IsHeaderField(PictureField field) {
    return field == PictureField::Version || field == PictureField::PaletteLength;
}

// One picture's fields. When its data header was not read (not asked for,
// or unreadable: see error) the header fields have no value.
struct PictureFields {
    std::array<std::int64_t, kPictureFieldCount> values{};
    bool headerRead = false;
    std::string error;  // why the header could not be read; empty otherwise

    std::int64_t operator[](PictureField field) const { return values[static_cast<std::size_t>(field)]; }
    bool Has(PictureField field) const { return headerRead || !IsHeaderField(field); }
};

// The fields of an index record standing at physical number index.
PictureFields FieldsOfRecord(std::int32_t index, const PictureInfo& info);

// Reads the data header of the record into fields (version and own palette
// length); an unreadable header leaves them without value and sets the
// error text. Safe from several threads at once.
void ReadDataHeader(const ArchiveTable& table, DataSet set, const PictureInfo& info, PictureFields& fields);

// The fields of picture number, its data header read when wanted. Fails
// with the reader's not-open and range texts.
PictureFields ReadPictureFields(const ArchiveTable& table, DataSet set, std::int32_t number, bool withHeader);

// Calls visit with the fields of every picture of the DataSet in physical
// order, the data headers read when wanted. The index is read in large
// pieces, never whole. Fails with "文件还未打开" when either picture file is
// closed; a damaged record only sets its fields' error.
void ScanPictures(const ArchiveTable& table, DataSet set, bool withHeaders,
                  const std::function<void(const PictureFields&)>& visit);

}  // namespace kavelo
