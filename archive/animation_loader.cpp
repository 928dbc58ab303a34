#include <cstring>
#include <string>
#include <utility>

#include "animation.h"
#include "archive_error.h"
#include "archive_reader.h"

namespace kavelo {

namespace {

// Field offsets of the records on disk.
constexpr std::size_t kInfoNumberOffset = 0;
constexpr std::size_t kInfoDataOffsetOffset = 4;
constexpr std::size_t kInfoSequenceCountOffset = 8;
constexpr std::size_t kSequenceDirectionOffset = 0;
constexpr std::size_t kSequenceActionOffset = 2;
constexpr std::size_t kSequenceCycleOffset = 4;
constexpr std::size_t kSequenceFrameCountOffset = 8;
constexpr std::size_t kSequenceFlagsOffset = 14;  // 20-byte headers only
constexpr std::size_t kFramePictureOffset = 0;
constexpr std::size_t kMaxSequenceHeaderSize = 20;

// A run counts its frames in 16 bits; a longer stretch of one picture is
// split into several runs of the same picture.
constexpr std::uint32_t kMaxRunLength = 0xFFFF;

// What one loaded animation may hold in memory: pictures and run records
// together. Real animations stay far below; a damaged or hostile archive
// that points many frames at huge pictures is refused instead.
constexpr std::uint64_t kMaxAnimationBytes = 256u << 20;

template <typename T>
T Field(const std::uint8_t* bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

[[noreturn]] void FailIncomplete(std::int32_t record) {
    throw ArchiveError(ArchiveMessage::AnimationIncomplete, {std::to_string(record)});
}

void RequireOpen(const ArchiveTable& table, DataSet set) {
    if (!table.IsOpen(set, ArchiveKind::AnimationIndex) || !table.IsOpen(set, ArchiveKind::AnimationData))
        throw ArchiveError(ArchiveMessage::NotOpen);
}

// Reads one sequence header of the DataSet's size at the current position.
// False when the file ends before the header does.
bool ReadSequenceHeader(ArchiveReader& data, DataSet set, AnimationSequence& sequence) {
    const std::size_t size = SequenceHeaderSize(set);
    std::uint8_t bytes[kMaxSequenceHeaderSize] = {};
    if (data.Read(bytes, size) != size) return false;
    sequence.direction = Field<std::int16_t>(bytes, kSequenceDirectionOffset);
    sequence.action = Field<std::int16_t>(bytes, kSequenceActionOffset);
    sequence.cycle = Field<std::int32_t>(bytes, kSequenceCycleOffset);
    sequence.frameCount = Field<std::int32_t>(bytes, kSequenceFrameCountOffset);
    // The 12-byte header has no flags: its sequences are never mirrored.
    sequence.flags = size > kSequenceFlagsOffset ? Field<std::uint16_t>(bytes, kSequenceFlagsOffset) : 0;
    return true;
}

// Mirrors a picture left to right in a fresh buffer of the same length:
// bytes after the width × height grid (own palette bytes) become 0.
void MirrorPicture(PictureImage& image) {
    const std::size_t width = static_cast<std::size_t>(image.info.width);
    const std::size_t height = static_cast<std::size_t>(image.info.height);
    std::vector<std::uint8_t> mirrored(image.pixels.size(), 0);
    const std::size_t rows = width == 0 ? 0 : std::min(height, image.pixels.size() / width);
    for (std::size_t row = 0; row < rows; ++row) {
        const std::uint8_t* source = image.pixels.data() + row * width;
        std::uint8_t* target = mirrored.data() + row * width;
        for (std::size_t c = 0; c < width; ++c) target[c] = source[width - 1 - c];
    }
    image.pixels = std::move(mirrored);
}

// Search: sequences lie back to back with no table, so each header is read
// and the frames of the ones not wanted are stepped over. Leaves data at
// the first frame of the match, whose position is set too.
AnimationSequence FindSequence(ArchiveReader& data, DataSet set, const AnimationInfo& info, std::int32_t record,
                               std::int32_t direction, std::int32_t action, std::uint64_t& position) {
    const std::uint64_t dataLength = data.Length();
    const std::size_t headerSize = SequenceHeaderSize(set);
    position = info.dataOffset;
    if (!data.Seek(position)) FailIncomplete(record);
    AnimationSequence sequence;
    for (std::int32_t i = 0; i < info.sequenceCount; ++i) {
        if (!ReadSequenceHeader(data, set, sequence)) FailIncomplete(record);
        position += headerSize;
        if (sequence.direction == direction && sequence.action == action) return sequence;
        if (sequence.frameCount < 0) FailIncomplete(record);
        const std::uint64_t skip = static_cast<std::uint64_t>(sequence.frameCount) * kAnimationFrameSize;
        position += skip;
        if (position > dataLength || !data.SeekRelative(static_cast<std::int64_t>(skip))) FailIncomplete(record);
    }
    throw ArchiveError(ArchiveMessage::NoSuchAnimation,
                       {std::to_string(record), std::to_string(direction), std::to_string(action)});
}

struct RunPlan {
    std::int32_t picture;
    std::uint32_t repeat;
};

}  // namespace

AnimationInfo AnimationLibrary::ReadAnimationInfo(DataSet set, std::int32_t record) {
    if (!table_.IsOpen(set, ArchiveKind::AnimationIndex)) throw ArchiveError(ArchiveMessage::NotOpen);
    const ArchiveFile& index = table_.entry(set, ArchiveKind::AnimationIndex);
    std::uint8_t bytes[kAnimationInfoSize] = {};
    // A record before the start or past the end of the index reads short.
    if (record < 0 ||
        index.ReadNear(static_cast<std::uint64_t>(record) * kAnimationInfoSize, bytes, sizeof bytes) != sizeof bytes)
        throw ArchiveError(ArchiveMessage::ReadAnimationIndexFailed, {std::to_string(record)});
    AnimationInfo info;
    info.number = Field<std::int32_t>(bytes, kInfoNumberOffset);
    info.dataOffset = Field<std::uint32_t>(bytes, kInfoDataOffsetOffset);
    info.sequenceCount = Field<std::int16_t>(bytes, kInfoSequenceCountOffset);
    return info;
}

SequenceScan AnimationLibrary::ScanSequences(DataSet set, std::int32_t record) {
    RequireOpen(table_, set);
    SequenceScan scan;
    scan.info = ReadAnimationInfo(set, record);
    ArchiveReader data(table_.entry(set, ArchiveKind::AnimationData));
    if (!data.Seek(scan.info.dataOffset)) return scan;
    // The scan only sets the ranges a user may choose from: a block that
    // ends early or cannot be walked ends the scan with what was found.
    for (std::int32_t i = 0; i < scan.info.sequenceCount; ++i) {
        AnimationSequence sequence;
        if (!ReadSequenceHeader(data, set, sequence)) break;
        scan.highestDirection = std::max<std::int32_t>(scan.highestDirection, sequence.direction);
        scan.highestAction = std::max<std::int32_t>(scan.highestAction, sequence.action);
        scan.pairs.emplace_back(sequence.direction, sequence.action);
        if (sequence.frameCount < 0 ||
            !data.SeekRelative(static_cast<std::int64_t>(sequence.frameCount) * kAnimationFrameSize))
            break;
    }
    return scan;
}

void AnimationLibrary::LoadAnimation(DataSet set, std::int32_t record, std::int32_t direction,
                                     std::int32_t action, LoadedAnimation& animation,
                                     const HeldAnimationInfo* held) {
    RequireOpen(table_, set);
    const AnimationInfo info = held != nullptr && held->set == set && held->record == record
                                   ? held->info
                                   : ReadAnimationInfo(set, record);
    // A reader of this load's own: loads on other threads keep theirs.
    ArchiveReader data(table_.entry(set, ArchiveKind::AnimationData));
    const std::uint64_t dataLength = data.Length();
    std::uint64_t position = 0;
    const AnimationSequence sequence = FindSequence(data, set, info, record, direction, action, position);

    // Frames: the count is checked against what the file can still hold
    // before anything is allocated for them.
    const std::uint64_t remaining = position < dataLength ? dataLength - position : 0;
    if (sequence.frameCount <= 0 ||
        static_cast<std::uint64_t>(sequence.frameCount) * kAnimationFrameSize > remaining)
        throw ArchiveError(ArchiveMessage::BadFrameCount, {std::to_string(record), std::to_string(sequence.frameCount)});
    const std::size_t frameCount = static_cast<std::size_t>(sequence.frameCount);
    std::vector<std::uint8_t> frames(frameCount * kAnimationFrameSize);
    if (data.Read(frames.data(), frames.size()) != frames.size()) FailIncomplete(record);

    // Runs: a frame starts a new run when its picture differs from the one
    // before it (or the run before it is full).
    std::vector<RunPlan> plans;
    std::vector<std::int32_t> frameRuns(frameCount);
    for (std::size_t f = 0; f < frameCount; ++f) {
        const auto picture = Field<std::int32_t>(frames.data(), f * kAnimationFrameSize + kFramePictureOffset);
        if (plans.empty() || plans.back().picture != picture || plans.back().repeat == kMaxRunLength)
            plans.push_back({picture, 0});
        ++plans.back().repeat;
        frameRuns[f] = static_cast<std::int32_t>(plans.size() - 1);
    }
    frames = {};
    std::uint64_t bytesHeld = plans.size() * sizeof(AnimationRun);
    if (bytesHeld > kMaxAnimationBytes) throw ArchiveError(ArchiveMessage::AnimationTooLarge, {std::to_string(record)});

    // Each run's picture is read and decoded once, in run order.
    const bool mirrored = SequenceHeaderSize(set) > kSequenceFlagsOffset && (sequence.flags & kMirroredFlag) != 0;
    std::vector<AnimationRun> runs(plans.size());
    for (std::size_t r = 0; r < plans.size(); ++r) {
        ReadPicture(table_, set, plans[r].picture, runs[r].image, false);
        if (mirrored) MirrorPicture(runs[r].image);
        runs[r].repeat = static_cast<std::uint16_t>(plans[r].repeat);
        runs[r].pictureNumber = plans[r].picture;
        bytesHeld += runs[r].image.pixels.size();
        if (bytesHeld > kMaxAnimationBytes) throw ArchiveError(ArchiveMessage::AnimationTooLarge, {std::to_string(record)});
    }

    // The hidden palette is looked up after the last run has been read.
    Palette palette;
    FindHiddenPalette(set, info.number, palette);

    animation.sequence = sequence;
    animation.runs = std::move(runs);
    animation.frameRuns = std::move(frameRuns);
    animation.palette = std::move(palette);
}

std::optional<std::int32_t> AnimationLibrary::FirstFramePicture(DataSet set, std::int32_t record,
                                                                std::int32_t direction, std::int32_t action) {
    try {
        RequireOpen(table_, set);
        const AnimationInfo info = ReadAnimationInfo(set, record);
        ArchiveReader data(table_.entry(set, ArchiveKind::AnimationData));
        std::uint64_t position = 0;
        const AnimationSequence sequence = FindSequence(data, set, info, record, direction, action, position);
        std::uint8_t frame[kAnimationFrameSize] = {};
        if (sequence.frameCount <= 0 || data.Read(frame, sizeof frame) != sizeof frame) return std::nullopt;
        return Field<std::int32_t>(frame, kFramePictureOffset);
    } catch (const ArchiveError&) {
        return std::nullopt;
    }
}

}  // namespace kavelo
