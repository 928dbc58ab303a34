#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "archive_table.h"
#include "data_set.h"
#include "palette.h"
#include "picture_info.h"

namespace kavelo {

// A decoded picture: its index record, its colour indices in rows of exactly
// width bytes with the bottom row first (own palette bytes may follow), and
// its own palette, empty when it has none.
struct PictureImage {
    PictureInfo info{};
    std::vector<std::uint8_t> pixels;
    Palette ownPalette;
    // Bytes of its data record that lie past the end of the data file and
    // were read as zeros: the picture shows what the file still holds.
    std::uint32_t unread = 0;
};

// Number of whole records in the DataSet's picture index; 0 while it is closed.
std::int32_t PictureCount(const ArchiveTable& table, DataSet set);

// Reads index record `number` and its raw data record; returns how many of
// the record's bytes the data file holds. Fails with the not-open, range or
// over-long texts; the part of a record past the end of the data file
// reads as zeros.
// Safe from several threads at once: reads carry their own offsets.
std::size_t ReadPictureRecord(const ArchiveTable& table, DataSet set, std::int32_t number, PictureInfo& info,
                       std::vector<std::uint8_t>& record);

// Reads and decodes a picture; fills the own palette when wanted.
void ReadPicture(const ArchiveTable& table, DataSet set, std::int32_t number, PictureImage& image, bool wantPalette);

// Decodes a data record read before into image, whose info describes it;
// fills the own palette when wanted. Fails as ReadPicture does.
void DecodePictureRecord(std::span<const std::uint8_t> record, PictureImage& image, bool wantPalette);

}  // namespace kavelo
