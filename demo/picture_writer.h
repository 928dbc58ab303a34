#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "picture_info.h"

namespace kavelo::demo {

// A picture data record: header for the version byte, then the pixels
// (bottom row first) and the own palette bytes, raw for versions 0 and 2,
// run-length coded as one stream for the others.
std::vector<std::uint8_t> MakePictureRecord(std::uint8_t version, const std::vector<std::uint8_t>& pixels,
                                            const std::vector<std::uint8_t>& paletteBytes = {});

// A record from a header and a ready-made data stream (for damaged records).
std::vector<std::uint8_t> MakeRecordFromStream(std::uint8_t version, const std::vector<std::uint8_t>& stream,
                                               std::uint32_t paletteLength = 0);

// Collects pictures and writes a picture index file and data file.
class PictureArchiveWriter {
public:
    // Appends the record to the data file and an index record pointing at it;
    // returns the physical number.
    std::int32_t Add(PictureInfo info, const std::vector<std::uint8_t>& record);
    // Appends an index record exactly as given (offsets that point anywhere).
    std::int32_t AddIndexOnly(const PictureInfo& info);
    void AppendData(const std::vector<std::uint8_t>& bytes);

    std::int32_t count() const { return static_cast<std::int32_t>(index_.size() / kIndexRecordSize); }
    const std::vector<std::uint8_t>& index() const { return index_; }
    const std::vector<std::uint8_t>& data() const { return data_; }
    void Save(const std::filesystem::path& indexPath, const std::filesystem::path& dataPath) const;

private:
    std::vector<std::uint8_t> index_;
    std::vector<std::uint8_t> data_;
};

// A PictureInfo with the fields a test usually cares about.
PictureInfo MakeInfo(std::int32_t number, std::int32_t width, std::int32_t height, std::int32_t offsetX = 0,
                     std::int32_t offsetY = 0, std::int32_t mapNumber = 0);

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace kavelo::demo
