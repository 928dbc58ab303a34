#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace kavelo {

static_assert(std::endian::native == std::endian::little,
              "archive records are copied into memory as they stand in the little-endian files");

// One record of a picture index file, copied byte for byte from the file.
struct PictureInfo {
    std::int32_t number;          // picture number stored in the record; never used to find it
    std::uint32_t dataOffset;     // position of the data record in the picture data file
    std::uint32_t dataLength;     // length of the data record, header included
    std::int32_t offsetX;         // left edge relative to the anchor point
    std::int32_t offsetY;         // top edge relative to the anchor point, downwards positive
    std::int32_t width;
    std::int32_t height;
    std::int8_t footprintEast;
    std::int8_t footprintSouth;
    std::uint8_t passable;        // non-zero: passable
    std::uint8_t reserved[5];     // carried along unchanged
    std::int32_t mapNumber;
};

inline constexpr std::size_t kIndexRecordSize = 40;
static_assert(sizeof(PictureInfo) == kIndexRecordSize);
static_assert(offsetof(PictureInfo, footprintEast) == 28);
static_assert(offsetof(PictureInfo, passable) == 30);
static_assert(offsetof(PictureInfo, mapNumber) == 36);

}  // namespace kavelo
