#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "animation.h"
#include "archive_table.h"
#include "data_set.h"
#include "palette.h"

namespace kavelo::viewer {

// The texts of the animation page's read-only fields.
struct AnimationFields {
    std::string count, number, actionName, cycle, frameCount, runCount, palette;
    friend bool operator==(const AnimationFields&, const AnimationFields&) = default;
};

// The request that loaded the animation on display.
struct ShownAnimation {
    DataSet set = DataSet::Base;
    std::int32_t record = 0;
    std::int32_t direction = 0;
    std::int32_t action = 0;
};

// An area in the coordinates of an animation's anchor point.
struct AnchorBox {
    std::int32_t left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const AnchorBox&, const AnchorBox&) = default;
};

// The text of the action-name field: the name, or the number of an action
// the table does not name.
std::string ActionText(std::int32_t action);

// The text beside a direction number: an arrow and a compass name for the
// eight directions the records use, the bare number for any other.
std::string DirectionText(std::int32_t direction);

// Playback speeds on offer, in quarters of the archive's own speed (0.25×
// to 4×); they change what the window shows, never the exported timing.
inline constexpr int kSpeedQuarters[] = {1, 2, 4, 8, 16};
inline constexpr int kNormalSpeed = 4;
// "0.25×", "1×", "4×".
std::string SpeedText(int quarters);
// The platform's shortest timer interval: at 1× no frame stays on screen
// for less, so faster speeds skip frames instead.
inline constexpr unsigned kShortestTickMs = 10;

// The playback tick: one frame per cycle ÷ frameCount milliseconds
// (truncated); 0, the shortest interval, for a negative cycle or no frames.
unsigned PlaybackInterval(const AnimationSequence& sequence);

// What the animation page plays: the editions on offer, the chosen one and
// its count, the record scanned last and its ranges, the loaded sequence,
// the frame clock and the frame on display. Knows nothing of windows or
// timers: the page starts and stops its timer as the outcomes say.
class AnimationPlayer {
public:
    enum class Outcome {
        Ignored,    // no edition chosen, or it has no animations
        Unchanged,  // the request that plays already
        Playing,    // loaded; frame 0 is on display
        Failed,     // nothing on display
    };
    struct LoadResult {
        Outcome outcome = Outcome::Ignored;
        // Set when a new record was scanned: its highest direction and action.
        std::optional<SequenceScan> scan;
        // The direction and action that were asked of the record.
        std::int32_t direction = 0;
        std::int32_t action = 0;
    };

    // Reads table through a library of its own.
    AnimationPlayer(ArchiveTable& table, const Palette& globalPalette);
    // Reads table through library, which reads the same files.
    AnimationPlayer(const ArchiveTable& table, AnimationLibrary& library, const Palette& globalPalette);

    // The leading DataSets whose picture files are both open.
    std::vector<DataSet> Editions() const;
    // The archives were opened again: nothing read from the old ones is
    // kept, no edition is chosen and nothing plays.
    void ArchivesReopened();
    // Reads table through library from now on, as after ArchivesReopened;
    // the caller keeps both while this reads them.
    void UseArchives(const ArchiveTable& table, AnimationLibrary& library);

    // Chooses an edition and its count; false when it was the chosen one.
    bool ChooseEdition(DataSet set);
    int edition() const { return edition_; }
    std::int32_t count() const { return count_; }
    bool HasNumbers() const { return edition_ != -1 && count_ > 0; }
    bool AnimationFilesOpen() const;

    // Loads number (counted from the edition's first offered record),
    // direction and action.
    LoadResult Load(std::int32_t number, std::int32_t direction, std::int32_t action);
    // Opens a record as choosing it (an edition, a record of the list, the
    // Left and Right keys) does: on the direction and action given when the
    // record has them, else on the first pair it has (see OpeningPair).
    LoadResult Open(std::int32_t number, std::int32_t direction, std::int32_t action);
    // Nothing on display any more.
    void Stop();

    // The highest direction and action of the record scanned last, -1 each
    // before the first scan.
    std::int32_t highestDirection() const { return highestDirection_; }
    std::int32_t highestAction() const { return highestAction_; }

    // One tick of the frame clock; true when the frame shows another run.
    bool Tick();

    // Playback control. Paused, the clock stands still and the frames are
    // stepped by hand; a new load keeps the pause.
    void SetPaused(bool paused);
    bool paused() const { return paused_; }
    // Moves delta frames, wrapping within the sequence, and pauses; true
    // when the frame shows another run.
    bool StepFrame(int delta);
    void SetSpeed(int quarters);
    int speed() const { return speedQuarters_; }
    // Wall-clock time passed while playing: as many frames advance as the
    // speed makes due (none while paused); true when the run changed.
    bool Advance(unsigned milliseconds);
    // How often the page's timer should call Advance, in milliseconds.
    unsigned TimerInterval() const;
    // Frame, run, time into the cycle and speed, for the status line; empty
    // when nothing plays.
    std::string PlaybackStatus() const;

    // The direction and action pairs the record scanned last has; empty
    // before a scan.
    const std::vector<std::pair<std::int16_t, std::int16_t>>& pairs() const { return pairs_; }
    bool HasSequence(std::int32_t direction, std::int32_t action) const;
    // The actions the record has in a direction, ascending.
    std::vector<std::int32_t> ActionsIn(std::int32_t direction) const;
    // The directions the record has, ascending.
    std::vector<std::int32_t> Directions() const;
    // The pair a record scanned last opens on: the one given when the record
    // has it, else its lowest direction with that direction's lowest action;
    // the one given when nothing is known of the record.
    std::pair<std::int32_t, std::int32_t> OpeningPair(std::int32_t direction, std::int32_t action) const;
    // The next (delta 1) or previous (-1) direction the record has, wrapping
    // among its own, with the action kept when that direction has it, else
    // that direction's lowest. Nothing when the record has no pairs.
    std::optional<std::pair<std::int32_t, std::int32_t>> StepDirection(std::int32_t direction, std::int32_t action,
                                                                       int delta) const;
    // The next or previous action the record has in this direction,
    // wrapping among them; from an action it lacks, the nearest beyond it.
    // Nothing when the record has no action in the direction.
    std::optional<std::int32_t> StepAction(std::int32_t direction, std::int32_t action, int delta) const;
    // Why the last load failed, for the status line, in the language of
    // now (it follows a change of language); empty after a success.
    std::string failure() const { return failure_ ? failure_() : std::string(); }
    bool Playing() const { return frameIndex_ != -1; }
    int frameIndex() const { return frameIndex_; }
    // The run on display, -1 when none.
    int CurrentRun() const;
    unsigned interval() const { return interval_; }

    const LoadedAnimation& animation() const { return animation_; }
    LoadedAnimation& animation() { return animation_; }
    std::optional<ShownAnimation> shown() const { return shown_; }
    AnimationLibrary& library() { return *library_; }
    // The hidden palette when the animation has one, else the global one.
    const Palette& DisplayPalette() const;
    // Where a run's picture lies around the sequence's common anchor, and
    // the area all runs cover.
    AnchorBox RunBox(std::size_t run) const;
    AnchorBox Canvas() const;

    // The fields after a successful load; after a failure the page shows
    // only the requested action's name.
    AnimationFields Fields() const;
    // The action of the last request, loaded or not.
    std::int32_t requestedAction() const { return requestedAction_; }

    // The record, direction and action that loaded last; -1 each before the
    // first, after choosing an edition and after the archives were reopened.
    std::int32_t currentRecord() const { return currentRecord_; }
    std::int32_t currentDirection() const { return currentDirection_; }
    std::int32_t currentAction() const { return currentAction_; }

private:
    void Fail();
    // Scans the record unless it is the one held; throws what the scan does.
    std::optional<SequenceScan> Hold(DataSet set, std::int32_t record);
    bool Holds(DataSet set, std::int32_t record) const {
        return held_ && held_->set == set && held_->record == record;
    }

    const ArchiveTable* table_;
    const Palette& globalPalette_;
    std::unique_ptr<AnimationLibrary> ownLibrary_;
    AnimationLibrary* library_;
    int edition_ = -1;
    std::int32_t count_ = 0;
    std::int32_t currentRecord_ = -1;
    std::int32_t currentDirection_ = -1;
    std::int32_t currentAction_ = -1;
    std::int32_t requestedAction_ = 0;
    std::optional<HeldAnimationInfo> held_;
    std::int32_t highestDirection_ = -1;
    std::int32_t highestAction_ = -1;
    LoadedAnimation animation_;
    std::optional<ShownAnimation> shown_;
    // How far NormaliseRunOffsets moved every run: the anchor lies there.
    std::int32_t shiftX_ = 0;
    std::int32_t shiftY_ = 0;
    int frameIndex_ = -1;
    unsigned interval_ = 0;
    std::vector<std::pair<std::int16_t, std::int16_t>> pairs_;
    std::function<std::string()> failure_;
    bool paused_ = false;
    int speedQuarters_ = kNormalSpeed;
    // Playback time not yet spent on a frame, in quarter milliseconds.
    std::int64_t clock_ = 0;
};

}  // namespace kavelo::viewer
