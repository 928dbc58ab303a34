#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "picture_decoder.h"
#include "picture_info.h"

namespace kavelo::fuzz {

// Fuzz inputs that stand for several files are framed as parts: a 32-bit
// little-endian length, then that many bytes; the last part takes whatever
// is left. The seed writer frames its seeds the same way.
inline std::vector<std::vector<std::uint8_t>> SplitParts(const std::uint8_t* data, std::size_t size,
                                                          std::size_t count) {
    std::vector<std::vector<std::uint8_t>> parts;
    std::size_t at = 0;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        std::uint32_t length = 0;
        if (size - at >= 4) {
            std::memcpy(&length, data + at, 4);
            at += 4;
        } else {
            at = size;
        }
        const std::size_t take = std::min<std::size_t>(length, size - at);
        parts.emplace_back(data + at, data + at + take);
        at += take;
    }
    parts.emplace_back(data + at, data + size);
    return parts;
}

inline std::vector<std::uint8_t> JoinParts(const std::vector<std::vector<std::uint8_t>>& parts) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i + 1 < parts.size()) {
            const auto length = static_cast<std::uint32_t>(parts[i].size());
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(&length);
            out.insert(out.end(), bytes, bytes + 4);
        }
        out.insert(out.end(), parts[i].begin(), parts[i].end());
    }
    return out;
}

// Pictures whose grid and palette together exceed a megabyte only cost
// time under the fuzzer: their bounds are the unit tests' business.
inline bool TooLargeToBother(const PictureInfo& info, const std::vector<std::uint8_t>& record,
                             std::uint64_t limit = 1u << 20) {
    std::uint64_t size = 0;
    if (info.width > 0 && info.height > 0) size = static_cast<std::uint64_t>(info.width) * static_cast<std::uint64_t>(info.height);
    if (record.size() >= kLongHeaderSize && record[kVersionOffset] >= 2) {
        std::uint32_t paletteLength = 0;
        std::memcpy(&paletteLength, record.data() + kPaletteLengthOffset, sizeof paletteLength);
        size += paletteLength;
    }
    return size > limit;
}

// Pictures of many megabytes only cost time under the fuzzer (their bounds
// are the unit tests' business): keeps the accepted data lengths of an index
// file within 64 KiB and, with sizeBits above 0, widths and heights within
// that many bits.
inline void ShrinkPictureRecords(std::vector<std::uint8_t>& index, int sizeBits) {
    const std::int32_t sizeMask = sizeBits > 0 ? (std::int32_t{1} << sizeBits) - 1 : -1;
    for (std::size_t at = 0; at + kIndexRecordSize <= index.size(); at += kIndexRecordSize) {
        PictureInfo info;
        std::memcpy(&info, index.data() + at, sizeof info);
        if (info.dataLength <= kMaxDataLength) info.dataLength &= 0xFFFF;
        info.width &= sizeMask;
        info.height &= sizeMask;
        std::memcpy(index.data() + at, &info, sizeof info);
    }
}

// Own palettes of compressed pictures are sized by their header alone, so
// a few bytes can ask for 64 MiB of zeros. Keeps the palette lengths of the
// data records an index file names within 1 KiB, which holds any real palette
// (values past the decoder's limit stay, to be refused). Records may overlap,
// so one clamp can change another's length: false when, after all of them,
// a length between the two is left, and the input is not worth running.
inline bool ShrinkOwnPalettes(const std::vector<std::uint8_t>& index, std::vector<std::uint8_t>& data) {
    constexpr std::uint32_t kLargest = 0x3FF;
    // The length field as the reader sees it: bytes past the end are zeros.
    const auto lengthAt = [&data](std::size_t record) {
        std::uint8_t bytes[4] = {};
        for (std::size_t i = 0; i < 4; ++i)
            if (record + kPaletteLengthOffset + i < data.size()) bytes[i] = data[record + kPaletteLengthOffset + i];
        std::uint32_t length;
        std::memcpy(&length, bytes, sizeof length);
        return length;
    };
    std::vector<std::size_t> records;
    for (std::size_t at = 0; at + kIndexRecordSize <= index.size(); at += kIndexRecordSize) {
        PictureInfo info;
        std::memcpy(&info, index.data() + at, sizeof info);
        if (info.dataOffset < data.size()) records.push_back(info.dataOffset);
    }
    for (const std::size_t record : records) {
        if (data.size() - record < kLongHeaderSize) continue;
        std::uint32_t length = lengthAt(record);
        if (length > kMaxDecodedSize) continue;
        length &= kLargest;
        std::memcpy(data.data() + record + kPaletteLengthOffset, &length, sizeof length);
    }
    for (const std::size_t record : records) {
        const std::uint32_t length = lengthAt(record);
        if (length > kLargest && length <= kMaxDecodedSize) return false;
    }
    return true;
}

// A scratch folder of this process, in memory where the system has one.
inline const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path base =
            std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
        auto path = base / ("kavelo-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

inline void WriteScratch(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace kavelo::fuzz
