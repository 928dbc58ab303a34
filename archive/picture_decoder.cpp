#include "picture_decoder.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "archive_error.h"

namespace kavelo {

namespace {

// Run-length commands: the high nibble of the first byte selects one, the
// low nibble is the top of its count, and 0, 1 or 2 further count bytes
// follow, most significant first. A fill carries its value before them.
enum class CommandKind { Literal, Fill, Skip, Invalid };

struct Command {
    CommandKind kind;
    int countBytes;  // count bytes after the first byte (0 to 2)
};

Command ClassifyCommand(std::uint8_t first) {
    switch (first >> 4) {
        case 0x0: return {CommandKind::Literal, 0};
        case 0x1: return {CommandKind::Literal, 1};
        case 0x2: return {CommandKind::Literal, 2};
        case 0x8: return {CommandKind::Fill, 0};
        case 0x9: return {CommandKind::Fill, 1};
        case 0xA: return {CommandKind::Fill, 2};
        case 0xC: return {CommandKind::Skip, 0};
        case 0xD: return {CommandKind::Skip, 1};
        case 0xE: return {CommandKind::Skip, 2};
        default: return {CommandKind::Invalid, 0};
    }
}

[[noreturn]] void FailAt(std::size_t offset) {
    throw ArchiveError("解码错误:偏移[" + std::to_string(offset) + "]");
}

// Decodes the run-length stream in [begin, end) into out. Runs that would
// write past the output are cut at its end; a command whose bytes would lie
// past the record fails at that command.
void DecodeRuns(const std::uint8_t* begin, const std::uint8_t* end, std::uint8_t* out, std::size_t outSize) {
    const std::uint8_t* in = begin;
    std::size_t pos = 0;
    while (in < end && pos < outSize) {
        const std::size_t commandOffset = static_cast<std::size_t>(in - begin);
        const std::uint8_t first = *in;
        const Command command = ClassifyCommand(first);
        if (command.kind == CommandKind::Invalid) FailAt(commandOffset);
        const std::size_t headBytes = 1 + (command.kind == CommandKind::Fill ? 1 : 0) + command.countBytes;
        if (static_cast<std::size_t>(end - in) < headBytes) FailAt(commandOffset);

        const std::uint8_t* p = in + 1;
        std::uint8_t value = 0;
        if (command.kind == CommandKind::Fill) value = *p++;
        std::size_t count = first & 0x0F;
        for (int i = 0; i < command.countBytes; ++i) count = (count << 8) | *p++;

        const std::size_t room = outSize - pos;
        switch (command.kind) {
            case CommandKind::Literal: {
                if (static_cast<std::size_t>(end - p) < count) FailAt(commandOffset);
                std::memcpy(out + pos, p, std::min(count, room));
                p += count;
                break;
            }
            case CommandKind::Fill:
                std::memset(out + pos, value, std::min(count, room));
                break;
            default:  // skip: the output stays 0
                break;
        }
        pos += std::min(count, room);
        in = p;
    }
}

}  // namespace

std::int32_t DecodePicture(const PictureInfo& info, const std::vector<std::uint8_t>& record,
                           std::vector<std::uint8_t>& pixels) {
    pixels.clear();
    const std::uint32_t dataLength = info.dataLength;
    if (dataLength <= kShortHeaderSize || info.width <= 0 || info.height <= 0) return kNotDecodable;
    if (record.size() < dataLength) return kNotDecodable;

    const std::uint8_t version = record[kVersionOffset];
    const bool longHeader = version >= 2;
    const std::size_t headerSize = longHeader ? kLongHeaderSize : kShortHeaderSize;
    // A long header that does not fit in the record leaves the sizes undefined.
    if (dataLength < headerSize) return kNotDecodable;
    std::uint32_t paletteLength = 0;
    if (longHeader) std::memcpy(&paletteLength, record.data() + kPaletteLengthOffset, sizeof paletteLength);
    // All four bytes FF read as -1: not decodable.
    if (paletteLength == 0xFFFFFFFFu) return kNotDecodable;
    if (paletteLength > kMaxDecodedSize) return kNotDecodable;

    const std::uint64_t gridSize = static_cast<std::uint64_t>(info.width) * static_cast<std::uint64_t>(info.height);
    const std::uint8_t* data = record.data() + headerSize;
    const std::size_t dataSize = dataLength - headerSize;
    const bool raw = version == 0 || version == 2;

    if (raw) {
        if (paletteLength > dataSize) return kNotDecodable;
        const std::size_t pixelBytes = dataSize - paletteLength;
        if (pixelBytes >= gridSize) {
            pixels.assign(data, data + dataSize);
        } else {
            // Short raw data: the grid is completed with zeros and the
            // palette bytes stay at the end of the buffer.
            if (gridSize + paletteLength > kMaxDecodedSize) return kNotDecodable;
            pixels.assign(gridSize + paletteLength, 0);
            std::memcpy(pixels.data(), data, pixelBytes);
            std::memcpy(pixels.data() + gridSize, data + pixelBytes, paletteLength);
        }
        return static_cast<std::int32_t>(paletteLength);
    }

    const std::uint64_t outSize = gridSize + paletteLength;
    if (outSize > kMaxDecodedSize) return kNotDecodable;
    // Allocated once at its final size; what the stream never reaches stays 0.
    pixels.assign(static_cast<std::size_t>(outSize), 0);
    DecodeRuns(data, data + dataSize, pixels.data(), pixels.size());
    return static_cast<std::int32_t>(paletteLength);
}

}  // namespace kavelo
