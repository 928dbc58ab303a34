#include "animation_player.h"

#include <algorithm>
#include <exception>

#include "palette_files.h"
#include "texts.h"

namespace kavelo::viewer {

namespace {
// Offsets beyond any real picture (damaged records) are kept within what a
// view can reckon with in pixels at its largest zoom.
constexpr std::int64_t kMaxAnchorDistance = std::int64_t{1} << 24;
}  // namespace

std::string ActionText(std::int32_t action) {
    // The names are the library's; their translations are collected with
    // the window's other texts.
    const char* name = ActionName(action);
    return name != nullptr ? model::Tr(name) : std::to_string(action);
}

unsigned PlaybackInterval(const AnimationSequence& sequence) {
    if (sequence.frameCount <= 0 || sequence.cycle <= 0) return 0;
    return static_cast<unsigned>(sequence.cycle / sequence.frameCount);
}

AnimationPlayer::AnimationPlayer(ArchiveTable& table, const Palette& globalPalette)
    : table_(table), globalPalette_(globalPalette), library_(table) {}

std::vector<DataSet> AnimationPlayer::Editions() const {
    std::vector<DataSet> editions;
    // Every edition whose picture files are open; a closed edition leaves a
    // gap, so the list keeps each entry's DataSet.
    for (int d = 0; 4u * static_cast<unsigned>(d) < table_.count() && d < kDataSetCount; ++d) {
        const auto set = static_cast<DataSet>(d);
        if (!table_.IsOpen(set, ArchiveKind::PictureIndex) || !table_.IsOpen(set, ArchiveKind::PictureData)) continue;
        editions.push_back(set);
    }
    return editions;
}

void AnimationPlayer::ArchivesReopened() {
    // The count, the held record and the hidden-palette candidates all came
    // from the old files.
    edition_ = -1;
    count_ = 0;
    currentRecord_ = currentDirection_ = currentAction_ = -1;
    held_.reset();
    highestDirection_ = highestAction_ = -1;
    library_.ForgetHiddenPaletteList();
    Stop();
}

bool AnimationPlayer::ChooseEdition(DataSet set) {
    const int d = static_cast<int>(set);
    if (d == edition_) return false;
    edition_ = d;
    count_ = AnimationCount(table_, set);
    // The next request loads whatever it names.
    currentRecord_ = currentDirection_ = currentAction_ = -1;
    return true;
}

bool AnimationPlayer::AnimationFilesOpen() const {
    if (edition_ == -1) return false;
    const auto set = static_cast<DataSet>(edition_);
    return table_.IsOpen(set, ArchiveKind::AnimationIndex) && table_.IsOpen(set, ArchiveKind::AnimationData);
}

void AnimationPlayer::Stop() {
    frameIndex_ = -1;
    shown_.reset();
}

void AnimationPlayer::Fail() { Stop(); }

AnimationPlayer::LoadResult AnimationPlayer::Load(std::int32_t number, std::int32_t direction,
                                                  std::int32_t action) {
    LoadResult result;
    if (edition_ == -1) return result;
    requestedAction_ = action;
    // An edition listed for its pictures may have its animation files
    // closed: nothing can be read, and nothing is.
    if (!AnimationFilesOpen()) {
        Fail();
        result.outcome = Outcome::Failed;
        return result;
    }
    if (count_ <= 0) return result;
    const auto set = static_cast<DataSet>(edition_);
    const std::int32_t record = number + RecordBase(set);
    try {
        // A new record: its sequences give the ranges of direction and
        // action. The values asked for stay as they are.
        if (!held_ || held_->set != set || held_->record != record) {
            const SequenceScan scan = library_.ScanSequences(set, record);
            held_ = HeldAnimationInfo{set, record, scan.info};
            highestDirection_ = scan.highestDirection;
            highestAction_ = scan.highestAction;
            result.scan = scan;
        }
        // The same request again changes nothing while it plays; after a
        // failed load it is tried again.
        if (Playing() && record == currentRecord_ && direction == currentDirection_ && action == currentAction_) {
            result.outcome = Outcome::Unchanged;
            return result;
        }
        // The loader leaves animation_ as it was when it fails.
        library_.LoadAnimation(set, record, direction, action, animation_, &*held_);
    } catch (const std::exception&) {
        // The failure's text is shown nowhere: the empty view says it.
        Fail();
        result.outcome = Outcome::Failed;
        return result;
    }
    // A sequence without frames cannot be played.
    if (animation_.frameRuns.empty() || animation_.runs.empty()) {
        Fail();
        result.outcome = Outcome::Failed;
        return result;
    }
    const std::int32_t before = animation_.runs.front().image.info.offsetX;
    const std::int32_t beforeY = animation_.runs.front().image.info.offsetY;
    NormaliseRunOffsets(animation_.runs);
    shiftX_ = animation_.runs.front().image.info.offsetX - before;
    shiftY_ = animation_.runs.front().image.info.offsetY - beforeY;
    currentRecord_ = record;
    currentDirection_ = direction;
    currentAction_ = action;
    shown_ = ShownAnimation{set, record, direction, action};
    frameIndex_ = 0;
    interval_ = PlaybackInterval(animation_.sequence);
    result.outcome = Outcome::Playing;
    return result;
}

bool AnimationPlayer::Tick() {
    if (frameIndex_ < 0 || animation_.frameRuns.empty()) return false;
    const std::size_t previous = static_cast<std::size_t>(frameIndex_) % animation_.frameRuns.size();
    const std::size_t next = (previous + 1) % animation_.frameRuns.size();
    frameIndex_ = static_cast<int>(next);
    // A run stays on screen for its repeat count of ticks.
    return animation_.frameRuns[next] != animation_.frameRuns[previous];
}

int AnimationPlayer::CurrentRun() const {
    if (frameIndex_ < 0 || static_cast<std::size_t>(frameIndex_) >= animation_.frameRuns.size()) return -1;
    const std::int32_t run = animation_.frameRuns[static_cast<std::size_t>(frameIndex_)];
    return run >= 0 && static_cast<std::size_t>(run) < animation_.runs.size() ? run : -1;
}

const Palette& AnimationPlayer::DisplayPalette() const { return ChoosePalette(animation_.palette, globalPalette_); }

AnchorBox AnimationPlayer::RunBox(std::size_t run) const {
    const PictureInfo& info = animation_.runs[run].image.info;
    const auto clampTo = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp(v, -kMaxAnchorDistance, kMaxAnchorDistance));
    };
    return {clampTo(std::int64_t{info.offsetX} - shiftX_), clampTo(std::int64_t{info.offsetY} - shiftY_),
            std::max(info.width, 0), std::max(info.height, 0)};
}

AnchorBox AnimationPlayer::Canvas() const {
    if (animation_.runs.empty()) return {};
    std::int64_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    for (std::size_t r = 0; r < animation_.runs.size(); ++r) {
        const AnchorBox box = RunBox(r);
        left = std::min<std::int64_t>(left, box.left);
        top = std::min<std::int64_t>(top, box.top);
        right = std::max<std::int64_t>(right, std::int64_t{box.left} + box.width);
        bottom = std::max<std::int64_t>(bottom, std::int64_t{box.top} + box.height);
    }
    return {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::int32_t>(right - left),
            static_cast<std::int32_t>(bottom - top)};
}

AnimationFields AnimationPlayer::Fields() const {
    if (!shown_) return {};
    return {std::to_string(count_),
            std::to_string(held_ ? held_->info.number : 0),
            ActionText(currentAction_),
            model::FillIn(model::Tr(QT_TRANSLATE_NOOP("kavelo", "%1毫秒")), {std::to_string(animation_.sequence.cycle)}),
            std::to_string(animation_.sequence.frameCount),
            std::to_string(animation_.runs.size()),
            model::Tr(animation_.palette.empty() ? QT_TRANSLATE_NOOP("kavelo", "全局") : QT_TRANSLATE_NOOP("kavelo", "隐藏"))};
}

}  // namespace kavelo::viewer
