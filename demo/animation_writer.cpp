/*
 * Builds animation index records, sequence headers and frames as byte vectors, and gathers them in
 * an index buffer and a data buffer that reach disk only in Save. A SequenceSpec becomes a header,
 * then a header with its frames, then part of the data buffer, while its animation's index record
 * keeps the offset where the first sequence begins. Each builder fills its vector with a filler
 * byte first and then puts fields at fixed offsets, so gaps between fields stay recognisable.
 */
#include "animation_writer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "animation.h"
#include "picture_writer.h"

namespace kavelo::demo {

namespace {

// Bytes that no reader interprets are written as this, not as 0, so that a
// reader that takes a field from the wrong place sees nonsense.
constexpr std::uint8_t kUninterpreted = 0xEE;

template <typename T>
void Put(std::vector<std::uint8_t>& bytes, std::size_t offset, T value) {
    // The type of the argument decides how many bytes are written, so callers must pass the exact
    // field width. memcpy allows any alignment but checks no bounds: offset plus size must fit in
    // the vector.
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

}  // namespace

SequenceSpec MakeSequence(std::int16_t direction, std::int16_t action, std::int32_t cycle,
                          std::vector<std::int32_t> pictures, std::uint16_t flags) {
    SequenceSpec sequence;
    sequence.direction = direction;
    sequence.action = action;
    sequence.cycle = cycle;
    sequence.pictures = std::move(pictures);
    sequence.flags = flags;
    return sequence;
}

std::vector<std::uint8_t> AnimationInfoBytes(std::int32_t number, std::uint32_t dataOffset,
                                             std::int16_t sequenceCount) {
    std::vector<std::uint8_t> bytes(kAnimationInfoSize, kUninterpreted);
    Put(bytes, 0, number);
    Put(bytes, 4, dataOffset);
    Put(bytes, 8, sequenceCount);
    return bytes;
}

std::vector<std::uint8_t> SequenceHeaderBytes(const SequenceSpec& sequence, std::size_t headerSize) {
    // Checked before any Put, since the fixed offsets below need 12 bytes, or 16 when flags are
    // written.
    if (headerSize != 12 && headerSize != 20) throw std::invalid_argument("sequence headers have 12 or 20 bytes");
    std::vector<std::uint8_t> bytes(headerSize, kUninterpreted);
    Put(bytes, 0, sequence.direction);
    Put(bytes, 2, sequence.action);
    Put(bytes, 4, sequence.cycle);
    // An explicit frameCount changes only this field. SequenceBytes still writes one frame per
    // picture, so a header can claim 5 frames with 2 behind it.
    Put(bytes, 8, sequence.frameCount.value_or(static_cast<std::int32_t>(sequence.pictures.size())));
    if (headerSize == 20) Put(bytes, 14, sequence.flags);
    return bytes;
}

std::vector<std::uint8_t> SequenceBytes(const SequenceSpec& sequence, std::size_t headerSize) {
    std::vector<std::uint8_t> bytes = SequenceHeaderBytes(sequence, headerSize);
    for (const std::int32_t picture : sequence.pictures) {
        // The picture number takes the first 4 bytes; the rest of the frame stays filler.
        std::vector<std::uint8_t> frame(kAnimationFrameSize, kUninterpreted);
        Put(frame, 0, picture);
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    return bytes;
}

std::int32_t AnimationArchiveWriter::Add(std::int32_t number, const std::vector<SequenceSpec>& sequences) {
    // The index record comes first because data_.size() is still the offset of the first sequence:
    // with 300 bytes collected, the record points at 300.
    const std::int32_t record =
        AddIndexOnly(number, static_cast<std::uint32_t>(data_.size()), static_cast<std::int16_t>(sequences.size()));
    for (const SequenceSpec& sequence : sequences) AppendData(SequenceBytes(sequence, headerSize_));
    return record;
}

std::int32_t AnimationArchiveWriter::AddIndexOnly(std::int32_t number, std::uint32_t dataOffset,
                                                  std::int16_t sequenceCount) {
    const auto bytes = AnimationInfoBytes(number, dataOffset, sequenceCount);
    index_.insert(index_.end(), bytes.begin(), bytes.end());
    return count() - 1;
}

void AnimationArchiveWriter::AppendData(const std::vector<std::uint8_t>& bytes) {
    data_.insert(data_.end(), bytes.begin(), bytes.end());
}

std::int32_t AnimationArchiveWriter::count() const {
    // Derived from the byte length, so each append to index_ must add exactly one whole record.
    return static_cast<std::int32_t>(index_.size() / kAnimationInfoSize);
}

void AnimationArchiveWriter::Save(const std::filesystem::path& indexPath, const std::filesystem::path& dataPath) const {
    WriteFile(indexPath, index_);
    WriteFile(dataPath, data_);
}

void WriteTruncated(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, std::size_t length) {
    // Clamping keeps the end iterator inside the vector: length 50 on 20 bytes writes 20.
    WriteFile(path, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(
                                                                                std::min(length, bytes.size()))));
}

}  // namespace kavelo::demo
