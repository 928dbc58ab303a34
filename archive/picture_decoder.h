#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "picture_info.h"

namespace kavelo {

// Header of a picture data record: versions 0 and 1 have 16 bytes, versions
// 2 and above 20, the last four holding the own palette's length in bytes.
inline constexpr std::size_t kShortHeaderSize = 16;
inline constexpr std::size_t kLongHeaderSize = 20;
inline constexpr std::size_t kVersionOffset = 2;
inline constexpr std::size_t kPaletteLengthOffset = 16;

// No real picture comes near these; larger values are hostile or damaged
// and are refused before anything is allocated.
inline constexpr std::uint32_t kMaxDataLength = 64u << 20;
inline constexpr std::uint64_t kMaxDecodedSize = 64u << 20;

// Result of DecodePicture for a record that cannot be decoded.
inline constexpr std::int32_t kNotDecodable = -1;

// Decodes a raw data record into colour indices, bottom row first, followed
// by the own palette bytes for versions 2 and above. Returns the own palette
// length in bytes, or kNotDecodable. Throws ArchiveError with the offset of
// a command that is invalid or that would read past the record.
std::int32_t DecodePicture(const PictureInfo& info, std::span<const std::uint8_t> record,
                           std::vector<std::uint8_t>& pixels);

}  // namespace kavelo
