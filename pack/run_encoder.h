#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kavelo {

// The largest count a run-length command can carry: four bits of the first
// byte and two count bytes.
inline constexpr std::size_t kMaxRunCount = 0xFFFFF;

// Appends the run-length stream of bytes to out: runs of index 0 of two or
// more become skips, other runs of three or more fills, everything else
// literals; every command in its shortest form. Zeros at the end are
// skipped explicitly, never left to the reader's zeroed buffer, so that a
// reader that does not clear its buffer still sees every byte.
void EncodeRunStream(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& out);

// A picture data record that replaces `model`, the record it stood in: of
// the model's kind (raw or run-length coded, with or without an own
// palette), its header bytes that are not interpreted kept as they are.
// pixels are the colour indices, bottom row first; paletteBytes the own
// palette's colour bytes, only for versions 2 and above. A run-length
// record whose stream would be longer than its raw form is written raw
// (version 1 as 0, version 3 and above as 2), so that no record is ever
// larger than its pixels need. Throws std::invalid_argument for palette
// bytes on a version without an own palette.
std::vector<std::uint8_t> EncodePictureRecord(std::span<const std::uint8_t> model,
                                              std::span<const std::uint8_t> pixels,
                                              std::span<const std::uint8_t> paletteBytes);

// The version byte of a record (0 for one too short to have one).
std::uint8_t RecordVersion(std::span<const std::uint8_t> record);

}  // namespace kavelo
