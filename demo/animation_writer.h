#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace kavelo::demo {

// One direction-and-action sequence to write: its header fields and the
// physical numbers of the pictures its frames show, in frame order.
struct SequenceSpec {
    std::int16_t direction = 0;
    std::int16_t action = 0;
    std::int32_t cycle = 0;
    std::vector<std::int32_t> pictures;
    std::uint16_t flags = 0;                 // written only into 20-byte headers
    std::optional<std::int32_t> frameCount;  // written instead of the number of pictures (damaged sequences)
};

SequenceSpec MakeSequence(std::int16_t direction, std::int16_t action, std::int32_t cycle,
                          std::vector<std::int32_t> pictures, std::uint16_t flags = 0);

// The 12 bytes of an animation index record.
std::vector<std::uint8_t> AnimationInfoBytes(std::int32_t number, std::uint32_t dataOffset,
                                             std::int16_t sequenceCount);
// A sequence header of 12 or 20 bytes.
std::vector<std::uint8_t> SequenceHeaderBytes(const SequenceSpec& sequence, std::size_t headerSize);
// A sequence header followed by its 10-byte frames.
std::vector<std::uint8_t> SequenceBytes(const SequenceSpec& sequence, std::size_t headerSize);

// Collects animations and writes an animation index file and data file.
// headerSize is the sequence header size of the edition: 12 or 20.
class AnimationArchiveWriter {
public:
    explicit AnimationArchiveWriter(std::size_t headerSize) : headerSize_(headerSize) {}

    // Appends the sequences to the data file and an index record pointing at
    // them; returns the record number.
    std::int32_t Add(std::int32_t number, const std::vector<SequenceSpec>& sequences);
    // Appends an index record exactly as given (any offset, any count).
    std::int32_t AddIndexOnly(std::int32_t number, std::uint32_t dataOffset, std::int16_t sequenceCount);
    void AppendData(const std::vector<std::uint8_t>& bytes);

    std::size_t headerSize() const { return headerSize_; }
    std::int32_t count() const;
    const std::vector<std::uint8_t>& index() const { return index_; }
    const std::vector<std::uint8_t>& data() const { return data_; }
    void Save(const std::filesystem::path& indexPath, const std::filesystem::path& dataPath) const;

private:
    std::size_t headerSize_;
    std::vector<std::uint8_t> index_;
    std::vector<std::uint8_t> data_;
};

// Writes the first `length` bytes of bytes (all of them when it is longer):
// an archive cut short.
void WriteTruncated(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, std::size_t length);

}  // namespace kavelo::demo
