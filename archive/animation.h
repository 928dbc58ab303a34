#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "archive_table.h"
#include "data_set.h"
#include "palette.h"
#include "picture_info.h"
#include "picture_reader.h"

namespace kavelo {

// One record of an animation index file (12 bytes on disk).
struct AnimationInfo {
    std::int32_t number = 0;          // animation number; the key of the hidden-palette lookup
    std::uint32_t dataOffset = 0;     // position of the first sequence header in the data file
    std::int16_t sequenceCount = 0;   // 0 or negative: no sequences
};
inline constexpr std::size_t kAnimationInfoSize = 12;

// The header of one direction-and-action sequence: 12 bytes for Base and
// Ex, 20 for V3 and Puk2 (which add the flags).
struct AnimationSequence {
    std::int16_t direction = 0;
    std::int16_t action = 0;
    std::int32_t cycle = 0;          // milliseconds for one pass through all frames
    std::int32_t frameCount = 0;
    std::uint16_t flags = 0;         // bit 0: mirrored left to right (20-byte headers only)
};
inline constexpr std::size_t kAnimationFrameSize = 10;
inline constexpr std::uint16_t kMirroredFlag = 0x0001;

// A maximal stretch of consecutive frames that show the same picture.
struct AnimationRun {
    PictureImage image;          // read without its own palette
    std::uint16_t repeat = 0;    // frames covered, at least 1
    std::int32_t pictureNumber = -1;  // physical number of the picture; -1 when not loaded from an archive
};

struct LoadedAnimation {
    AnimationSequence sequence;
    std::vector<AnimationRun> runs;
    std::vector<std::int32_t> frameRuns;  // per frame: index of its run
    Palette palette;                      // hidden palette, or empty
};

// The AnimationInfo a caller read last, with what it was read for.
struct HeldAnimationInfo {
    DataSet set = DataSet::Base;
    std::int32_t record = -1;
    AnimationInfo info;
};

struct SequenceScan {
    AnimationInfo info;
    std::int32_t highestDirection = -1;
    std::int32_t highestAction = -1;
    // Every direction and action the record has a sequence for, in file order.
    std::vector<std::pair<std::int16_t, std::int16_t>> pairs;
};

// Hidden-palette candidates: V3 picture records from this physical number on
// whose map number has 1 in its upper 16 bits.
inline constexpr std::int32_t kHiddenPaletteFirstRecord = 3840;

inline constexpr int kActionCount = 21;
extern const std::array<const char*, kActionCount> ActionNames;
// The name of an action, or nullptr for numbers outside the table.
const char* ActionName(std::int32_t action);

// Leading index records never offered to the user (only Base has any).
std::int32_t RecordBase(DataSet set);
std::size_t SequenceHeaderSize(DataSet set);

// Whole index records minus RecordBase; 0 while the animation files are closed.
std::int32_t AnimationCount(const ArchiveTable& table, DataSet set);

// Shifts all runs by one amount so that no offset is negative.
void NormaliseRunOffsets(std::vector<AnimationRun>& runs);
// No canvas an animation is composed, exported or shown on holds more
// pixels than this: real animations are a few hundred pixels wide, so only
// damaged offsets get near it, and they are refused before anything is
// allocated.
inline constexpr std::uint64_t kMaxCanvasSize = 64u << 20;

// A W × H canvas (bottom row first) with the run's picture at its offsets,
// clipped to the canvas. Raises an ArchiveError for one larger than
// kMaxCanvasSize.
std::vector<std::uint8_t> ComposeRunOnCanvas(std::int32_t width, std::int32_t height, const AnimationRun& run);

// Reads animations of one ArchiveTable and keeps the hidden-palette
// candidate list between loads. The animation page owns one; the batch
// export of the command line makes its own. Loads may run on several
// threads at once: each reads through readers of its own, and the
// candidate list is built once and shared.
class AnimationLibrary {
public:
    explicit AnimationLibrary(ArchiveTable& table) : table_(table) {}

    AnimationInfo ReadAnimationInfo(DataSet set, std::int32_t record);
    SequenceScan ScanSequences(DataSet set, std::int32_t record);
    // Loads the sequence of the record with this direction and action; held
    // spares the index read when it was read for the same set and record.
    // Fails with "文件还未打开", the index text "读取动画索引失败: ID=n", the
    // "无此动画: ID=n, 方向=d, 动作=a" text, "动画数据不完整: ID=n" for a block
    // that ends early, "动画帧数无效: ID=n, 帧数=k", "动画数据过大: ID=n", or
    // the picture and hidden-palette failures; on failure the caller's
    // animation is left as it was.
    void LoadAnimation(DataSet set, std::int32_t record, std::int32_t direction, std::int32_t action,
                       LoadedAnimation& animation, const HeldAnimationInfo* held = nullptr);

    // The physical number of the picture that the first frame of the
    // record's sequence in this direction and action shows; nothing when
    // there is no such sequence, it has no frames or cannot be read. Reads
    // no picture.
    std::optional<std::int32_t> FirstFramePicture(DataSet set, std::int32_t record, std::int32_t direction,
                                                  std::int32_t action);

    void LoadHiddenPaletteList();
    void FindHiddenPalette(DataSet set, std::int32_t number, Palette& palette);
    // The candidate list as it stands.
    std::vector<PictureInfo> candidates() const;
    // Drops the candidate list so that the next lookup builds it afresh; for
    // owners that know the archives were resolved again. A list whose V3
    // picture index changed length is rebuilt without this.
    void ForgetHiddenPaletteList();

private:
    using CandidateList = std::shared_ptr<const std::vector<PictureInfo>>;
    // The list to look in, built when missing or stale; under mutex_.
    CandidateList CurrentCandidates();
    CandidateList ReadCandidates(std::uint64_t& indexLength) const;

    ArchiveTable& table_;
    mutable std::mutex mutex_;  // guards the two members below
    CandidateList candidates_;  // null until read
    std::uint64_t candidatesIndexLength_ = 0;  // length of the V3 picture index the list was read from
};

}  // namespace kavelo
