/*
 * Plays one animation sequence at a time, driven by its caller. ChooseEdition must come first;
 * Open or Load then reads a record, and Tick, Advance or StepFrame moves frameIndex_ through
 * frameRuns, which gives the run (the picture) each frame shows. Hold keeps the direction and
 * action pairs of the record scanned last, and the stepping methods choose among these. A failed
 * load leaves frameIndex_ at -1 and in failure_ a function that makes the message when called, so
 * that it can follow a change of language.
 */
#include "animation_player.h"

#include <algorithm>
#include <exception>
#include <iterator>

#include "archive_error.h"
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

std::string DirectionText(std::int32_t direction) {
    // Clockwise from the top of the screen, one eighth of a turn apart.
    static const char* const kNames[] = {
        QT_TRANSLATE_NOOP("kavelo", "↑ 北"),   QT_TRANSLATE_NOOP("kavelo", "↗ 东北"),
        QT_TRANSLATE_NOOP("kavelo", "→ 东"),   QT_TRANSLATE_NOOP("kavelo", "↘ 东南"),
        QT_TRANSLATE_NOOP("kavelo", "↓ 南"),   QT_TRANSLATE_NOOP("kavelo", "↙ 西南"),
        QT_TRANSLATE_NOOP("kavelo", "← 西"),   QT_TRANSLATE_NOOP("kavelo", "↖ 西北"),
    };
    // Numbers outside 0 to 7 are shown as digits instead of reading past the table.
    if (direction < 0 || direction >= static_cast<std::int32_t>(std::size(kNames))) return std::to_string(direction);
    return model::Tr(kNames[direction]);
}

// 6 quarters give "1" and ".5", so "1.5×"; 4 give "1×". A negative value would index before the
// table; SetSpeed's clamp keeps the player's own speed within its list.
std::string SpeedText(int quarters) {
    static const char* const kQuarters[] = {"", ".25", ".5", ".75"};
    return std::to_string(quarters / 4) + kQuarters[quarters % 4] + "×";
}

// Whole milliseconds a frame, rounded down: a cycle of 1000 over 12 frames gives 83. The result is
// 0 for a sequence without frames or time, and also when the cycle is shorter than the frame
// count; FrameTime raises it before it is used for timing.
unsigned PlaybackInterval(const AnimationSequence& sequence) {
    if (sequence.frameCount <= 0 || sequence.cycle <= 0) return 0;
    return static_cast<unsigned>(sequence.cycle / sequence.frameCount);
}

// library_ is taken from ownLibrary_, so ownLibrary_ must stay declared before it in the class.
AnimationPlayer::AnimationPlayer(ArchiveTable& table, const Palette& globalPalette)
    : table_(&table),
      globalPalette_(globalPalette),
      ownLibrary_(std::make_unique<AnimationLibrary>(table)),
      library_(ownLibrary_.get()) {}

// The library is borrowed here: it must outlive the player or be replaced through UseArchives.
AnimationPlayer::AnimationPlayer(const ArchiveTable& table, AnimationLibrary& library, const Palette& globalPalette)
    : table_(&table), globalPalette_(globalPalette), library_(&library) {}

// library_ is pointed at the new library before the player's own is destroyed, and
// ArchivesReopened comes last because it calls into library_.
void AnimationPlayer::UseArchives(const ArchiveTable& table, AnimationLibrary& library) {
    table_ = &table;
    library_ = &library;
    ownLibrary_.reset();
    ArchivesReopened();
}

// The table is counted in fours, one group for each edition: with 10 archives the loop tries
// editions 0, 1 and 2.
std::vector<DataSet> AnimationPlayer::Editions() const {
    std::vector<DataSet> editions;
    // Every edition whose picture files are open; a closed edition leaves a
    // gap, so the list keeps each entry's DataSet.
    for (int d = 0; 4u * static_cast<unsigned>(d) < table_->count() && d < kDataSetCount; ++d) {
        const auto set = static_cast<DataSet>(d);
        if (!table_->IsOpen(set, ArchiveKind::PictureIndex) || !table_->IsOpen(set, ArchiveKind::PictureData)) continue;
        editions.push_back(set);
    }
    return editions;
}

void AnimationPlayer::ArchivesReopened() {
    // The count, the held record and the hidden-palette candidates all came
    // from the old files.
    edition_ = -1;
    // With no edition chosen, Load does nothing until ChooseEdition is called again, and that call
    // counts the records afresh even for the same edition.
    count_ = 0;
    currentRecord_ = currentDirection_ = currentAction_ = -1;
    held_.reset();
    highestDirection_ = highestAction_ = -1;
    pairs_.clear();
    failure_ = nullptr;
    library_->ForgetHiddenPaletteList();
    Stop();
}

// False means the edition was already chosen and nothing was touched. On a change, the sequence on
// show plays on until the next load, since frameIndex_ and animation_ are left alone.
bool AnimationPlayer::ChooseEdition(DataSet set) {
    const int d = static_cast<int>(set);
    if (d == edition_) return false;
    edition_ = d;
    count_ = AnimationCount(*table_, set);
    // The next request loads whatever it names.
    currentRecord_ = currentDirection_ = currentAction_ = -1;
    return true;
}

bool AnimationPlayer::AnimationFilesOpen() const {
    if (edition_ == -1) return false;
    const auto set = static_cast<DataSet>(edition_);
    return table_->IsOpen(set, ArchiveKind::AnimationIndex) && table_->IsOpen(set, ArchiveKind::AnimationData);
}

// A frameIndex_ of -1 is what marks the player as idle. animation_ keeps its old contents, so code
// that reads it for playback has to test the index first.
void AnimationPlayer::Stop() {
    frameIndex_ = -1;
    shown_.reset();
}

void AnimationPlayer::Fail() { Stop(); }

// Takes number counted from 0 and adds the edition's record base. The record is scanned before the
// sequence is loaded, so result.scan can reach the caller even when the load then fails. With no
// edition chosen, or an edition without records, the outcome stays at its default and failure_ is
// not changed.
AnimationPlayer::LoadResult AnimationPlayer::Load(std::int32_t number, std::int32_t direction,
                                                  std::int32_t action) {
    LoadResult result;
    result.direction = direction;
    result.action = action;
    if (edition_ == -1) return result;
    requestedAction_ = action;
    // An edition listed for its pictures may have its animation files
    // closed: nothing can be read, and nothing is.
    if (!AnimationFilesOpen()) {
        failure_ = [] { return model::Tr(QT_TRANSLATE_NOOP("kavelo", "这个版本的动画文件没有打开")); };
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
        result.scan = Hold(set, record);
        // The same request again changes nothing while it plays; after a
        // failed load it is tried again.
        if (Playing() && record == currentRecord_ && direction == currentDirection_ && action == currentAction_) {
            result.outcome = Outcome::Unchanged;
            return result;
        }
        // The loader leaves animation_ as it was when it fails.
        library_->LoadAnimation(set, record, direction, action, animation_, &*held_);
    } catch (const ArchiveError& error) {
        // The error is copied into the function, which outlives this handler. The pair is looked
        // up only if this record is the one held: when the scan itself failed, pairs_ still
        // describes another record.
        failure_ = [error] { return error.Text(CurrentLanguage()); };
        // A pair the scan did not find is said in the user's words.
        if (Holds(set, record) && !HasSequence(direction, action))
            failure_ = [number, direction, action] {
                return model::FillIn(model::Tr(QT_TRANSLATE_NOOP("kavelo", "动画 %1 没有方向 %2 的动作 %3（%4）")),
                                     {std::to_string(number), DirectionText(direction), std::to_string(action),
                                      ActionText(action)});
            };
        Fail();
        result.outcome = Outcome::Failed;
        return result;
    } catch (const std::exception& error) {
        // The text is copied because what() points into an exception that is gone after this
        // handler.
        failure_ = [text = std::string(error.what())] { return text; };
        Fail();
        result.outcome = Outcome::Failed;
        return result;
    }
    // A sequence without frames cannot be played.
    if (animation_.frameRuns.empty() || animation_.runs.empty()) {
        // This test has to come before the calls to front() below, which need at least one run.
        failure_ = [] { return model::Tr(QT_TRANSLATE_NOOP("kavelo", "这个序列没有帧")); };
        Fail();
        result.outcome = Outcome::Failed;
        return result;
    }
    // The first run's offset before and after normalising gives the shift, which RunBox takes off
    // again to get back the archive's offsets. If the first run goes from -20 to 0, shiftX_ is 20,
    // and a run now at 25 is reported at 5. One shift serves for all runs, so the normalising must
    // move them all alike.
    const std::int32_t before = animation_.runs.front().image.info.offsetX;
    const std::int32_t beforeY = animation_.runs.front().image.info.offsetY;
    NormaliseRunOffsets(animation_.runs);
    shiftX_ = animation_.runs.front().image.info.offsetX - before;
    shiftY_ = animation_.runs.front().image.info.offsetY - beforeY;
    currentRecord_ = record;
    currentDirection_ = direction;
    currentAction_ = action;
    shown_ = ShownAnimation{set, record, direction, action};
    // Playback starts with a full first frame. paused_ is left as it was, so a sequence loaded
    // while paused stays on that frame.
    frameIndex_ = 0;
    clock_ = 0;
    failure_ = nullptr;
    interval_ = PlaybackInterval(animation_.sequence);
    result.outcome = Outcome::Playing;
    return result;
}

// Returns a scan only when the record was not held yet. The scan goes into a local first: if it
// throws, held_ and pairs_ still agree with each other on the earlier record.
std::optional<SequenceScan> AnimationPlayer::Hold(DataSet set, std::int32_t record) {
    if (Holds(set, record)) return std::nullopt;
    SequenceScan scan = library_->ScanSequences(set, record);
    held_ = HeldAnimationInfo{set, record, scan.info};
    highestDirection_ = scan.highestDirection;
    highestAction_ = scan.highestAction;
    pairs_ = scan.pairs;
    return scan;
}

// Unlike Load, this may replace the pair asked for with one that the record has. Callers should
// read the direction and action from the result.
AnimationPlayer::LoadResult AnimationPlayer::Open(std::int32_t number, std::int32_t direction,
                                                  std::int32_t action) {
    std::optional<SequenceScan> scan;
    std::pair<std::int32_t, std::int32_t> pair{direction, action};
    if (edition_ != -1 && count_ > 0 && AnimationFilesOpen()) {
        const auto set = static_cast<DataSet>(edition_);
        const std::int32_t record = number + RecordBase(set);
        try {
            scan = Hold(set, record);
        } catch (const std::exception&) {
            // The load below fails on the same record and says why.
        }
        // Most records lack most pairs (a house stands, facing one way), so a
        // record chosen is shown on one it has.
        if (Holds(set, record)) pair = OpeningPair(direction, action);
    }
    LoadResult result = Load(number, pair.first, pair.second);
    // Load found the record already held and so reported no scan; the one made above is handed on
    // in its place.
    if (scan) result.scan = std::move(scan);
    return result;
}

// Moves one frame on, wrapping at the end, whatever the pause, speed or clock. True only when the
// picture changes: with frameRuns 0, 0, 1 the step from frame 0 to 1 gives false and from 1 to 2
// gives true.
bool AnimationPlayer::Tick() {
    if (frameIndex_ < 0 || animation_.frameRuns.empty()) return false;
    const std::size_t previous = static_cast<std::size_t>(frameIndex_) % animation_.frameRuns.size();
    const std::size_t next = (previous + 1) % animation_.frameRuns.size();
    frameIndex_ = static_cast<int>(next);
    // A run stays on screen for its repeat count of ticks.
    return animation_.frameRuns[next] != animation_.frameRuns[previous];
}

// Time gathered towards the next frame is dropped, so after a pause the frame gets its full time
// again.
void AnimationPlayer::SetPaused(bool paused) {
    paused_ = paused;
    clock_ = 0;
}

// Stepping pauses playback even when there is nothing to step.
bool AnimationPlayer::StepFrame(int delta) {
    paused_ = true;
    clock_ = 0;
    if (frameIndex_ < 0 || animation_.frameRuns.empty()) return false;
    const auto frames = static_cast<std::int64_t>(animation_.frameRuns.size());
    const std::int64_t previous = frameIndex_;
    // The remainder of a negative number is negative in C++, hence the second one: from frame 0 of
    // 8, a delta of -1 gives -1, then 7. The sum is made in 64 bits so that a large delta cannot
    // overflow it.
    const std::int64_t next = ((previous + delta) % frames + frames) % frames;
    frameIndex_ = static_cast<int>(next);
    return animation_.frameRuns[static_cast<std::size_t>(next)] != animation_.frameRuns[static_cast<std::size_t>(previous)];
}

// The clamp takes the ends of kSpeedQuarters as its limits, so that table must ascend and start
// above zero: TimerInterval divides by the speed. A value between two entries is kept as it is.
void AnimationPlayer::SetSpeed(int quarters) {
    speedQuarters_ = std::clamp(quarters, kSpeedQuarters[0], kSpeedQuarters[std::size(kSpeedQuarters) - 1]);
    clock_ = 0;
}

namespace {
// How long a frame stays on screen at 1×: the archive's interval, but no
// shorter than the platform's timer can tick.
std::int64_t FrameTime(unsigned interval) { return std::max<std::int64_t>(interval, kShortestTickMs); }
}  // namespace

bool AnimationPlayer::Advance(unsigned milliseconds) {
    if (paused_ || frameIndex_ < 0 || animation_.frameRuns.empty()) return false;
    // The clock counts milliseconds times speed, so the speed needs no division and no time is
    // lost to rounding. At normal speed with a frame time of 100 ms, two calls of 60 ms give no
    // frame, then one, with 20 ms kept for the next.
    clock_ += std::int64_t{milliseconds} * speedQuarters_;
    const std::int64_t frameQuarters = FrameTime(interval_) * kNormalSpeed;
    const std::int64_t due = clock_ / frameQuarters;
    clock_ -= due * frameQuarters;
    if (due == 0) return false;
    const std::size_t frames = animation_.frameRuns.size();
    const std::size_t previous = static_cast<std::size_t>(frameIndex_) % frames;
    // due is reduced to less than one cycle before it is added, so a long gap between calls cannot
    // overflow the sum.
    const std::size_t next = (previous + static_cast<std::size_t>(due % static_cast<std::int64_t>(frames))) % frames;
    frameIndex_ = static_cast<int>(next);
    // Several frames at once (a fast speed) may have passed other runs.
    return due > 1 || animation_.frameRuns[next] != animation_.frameRuns[previous];
}

// A frame time of 100 ms at double speed asks for 50 ms. When the limit makes the timer slower
// than the frames, Advance makes up for it by taking several frames at once.
unsigned AnimationPlayer::TimerInterval() const {
    const std::int64_t interval = FrameTime(interval_) * kNormalSpeed / speedQuarters_;
    return static_cast<unsigned>(std::max<std::int64_t>(interval, kShortestTickMs));
}

// Empty while nothing is on show. Frames and runs are counted from 1 but time from 0: index 3 at
// an interval of 80 reads as frame 4 at 240 ms. The time is the archive's own and does not change
// with the speed.
std::string AnimationPlayer::PlaybackStatus() const {
    const int run = CurrentRun();
    if (run < 0) return {};
    std::string text = model::FillIn(
        model::Tr(QT_TRANSLATE_NOOP("kavelo", "帧 %1/%2 · 图 %3/%4 · %5/%6毫秒 · %7")),
        {std::to_string(frameIndex_ + 1), std::to_string(animation_.frameRuns.size()), std::to_string(run + 1),
         std::to_string(animation_.runs.size()), std::to_string(std::int64_t{frameIndex_} * interval_),
         std::to_string(animation_.sequence.cycle), SpeedText(speedQuarters_)});
    if (paused_) text += model::Tr(QT_TRANSLATE_NOOP("kavelo", " · 已暂停"));
    return text;
}

bool AnimationPlayer::HasSequence(std::int32_t direction, std::int32_t action) const {
    return std::any_of(pairs_.begin(), pairs_.end(),
                       [&](const auto& pair) { return pair.first == direction && pair.second == action; });
}

// Ascending and without duplicates, as the binary searches in StepAmong need; empty when the
// record has nothing in that direction.
std::vector<std::int32_t> AnimationPlayer::ActionsIn(std::int32_t direction) const {
    std::vector<std::int32_t> actions;
    for (const auto& [d, a] : pairs_)
        if (d == direction) actions.push_back(a);
    std::sort(actions.begin(), actions.end());
    actions.erase(std::unique(actions.begin(), actions.end()), actions.end());
    return actions;
}

std::vector<std::int32_t> AnimationPlayer::Directions() const {
    std::vector<std::int32_t> directions;
    for (const auto& pair : pairs_) directions.push_back(pair.first);
    std::sort(directions.begin(), directions.end());
    directions.erase(std::unique(directions.begin(), directions.end()), directions.end());
    return directions;
}

// With pairs (4,0), (2,5) and (2,1), a request for (0,0) opens (2,1): the lowest direction, then
// its lowest action. With no pairs known the request is returned unchanged, and loading it reports
// what is wrong.
std::pair<std::int32_t, std::int32_t> AnimationPlayer::OpeningPair(std::int32_t direction,
                                                                   std::int32_t action) const {
    if (pairs_.empty() || HasSequence(direction, action)) return {direction, action};
    // The file's order of sequences is the writer's; the lowest pair is the
    // same whatever order the record keeps.
    const std::int32_t first = Directions().front();
    return {first, ActionsIn(first).front()};
}

namespace {
// The value after (delta > 0) or before `from` among ascending values,
// wrapping past either end; `from` need not be one of them.
std::int32_t StepAmong(const std::vector<std::int32_t>& values, std::int32_t from, int delta) {
    // Only the sign of delta counts, and zero steps back. Among 0, 2 and 5, from 3 the step
    // forward gives 5 and the step back 2; from 5 forward wraps to 0. The values must not be
    // empty, which both callers check.
    if (delta > 0) {
        const auto next = std::upper_bound(values.begin(), values.end(), from);
        return next != values.end() ? *next : values.front();
    }
    const auto next = std::lower_bound(values.begin(), values.end(), from);
    return next != values.begin() ? *std::prev(next) : values.back();
}
}  // namespace

std::optional<std::pair<std::int32_t, std::int32_t>> AnimationPlayer::StepDirection(std::int32_t direction,
                                                                                    std::int32_t action,
                                                                                    int delta) const {
    const std::vector<std::int32_t> directions = Directions();
    if (directions.empty()) return std::nullopt;
    const std::int32_t next = StepAmong(directions, direction, delta);
    // The action is kept when the new direction has it; otherwise its lowest one is taken. next
    // comes from pairs_, so ActionsIn cannot be empty here.
    if (HasSequence(next, action)) return std::pair{next, action};
    return std::pair{next, ActionsIn(next).front()};
}

// Nothing comes back when the direction has no actions; with a single action, that same action is
// returned if it was the current one.
std::optional<std::int32_t> AnimationPlayer::StepAction(std::int32_t direction, std::int32_t action,
                                                        int delta) const {
    const std::vector<std::int32_t> actions = ActionsIn(direction);
    if (actions.empty()) return std::nullopt;
    return StepAmong(actions, action, delta);
}

// Both the frame and the run number it names are checked, so any result other than -1 can index
// runs directly.
int AnimationPlayer::CurrentRun() const {
    if (frameIndex_ < 0 || static_cast<std::size_t>(frameIndex_) >= animation_.frameRuns.size()) return -1;
    const std::int32_t run = animation_.frameRuns[static_cast<std::size_t>(frameIndex_)];
    return run >= 0 && static_cast<std::size_t>(run) < animation_.runs.size() ? run : -1;
}

const Palette& AnimationPlayer::DisplayPalette() const { return ChoosePalette(animation_.palette, globalPalette_); }

// run must be a valid index. The shift is taken off in 64 bits, since damaged offsets could
// overflow 32, and the result is then clamped; negative sizes count as 0.
AnchorBox AnimationPlayer::RunBox(std::size_t run) const {
    const PictureInfo& info = animation_.runs[run].image.info;
    const auto clampTo = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp(v, -kMaxAnchorDistance, kMaxAnchorDistance));
    };
    return {clampTo(std::int64_t{info.offsetX} - shiftX_), clampTo(std::int64_t{info.offsetY} - shiftY_),
            std::max(info.width, 0), std::max(info.height, 0)};
}

// The smallest box that holds every run, so the area stays the same from frame to frame. Runs at
// left -10 with width 20 and at left 5 with width 30 give left -10 and width 45. The starting
// values lie at the far extremes so that the first box replaces them.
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

// Tests shown_, which is set only by a load that succeeded, so after a failure the fields are
// empty instead of describing what animation_ still holds.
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
