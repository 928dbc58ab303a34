#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "animation.h"
#include "archive_table.h"
#include "data_set.h"
#include "graphic_page.h"
#include "palette.h"
#include "platform/bitmap.h"
#include "platform/property_sheet.h"

namespace kavelo::ui {

// The animation page: choose an edition, an animation by its physical
// number, a direction and an action; the page loads that sequence, plays it
// at the speed the archive gives it and shows facts about it. Loads are
// posted to the page itself, playback runs on timer 1, and the drawing area
// is painted through an off-screen image.
class CAnimPage : public platform::PropertyPage {
public:
    CAnimPage(ArchiveTable& table, Palette& globalPalette, CGraphicPage& picturePage);
    ~CAnimPage() override;

    int currentDataSet() const { return currentDataSet_; }
    int animationCount() const { return animationCount_; }
    // The absolute record number, direction and action of the last request
    // that loaded; -1 each before the first and after choosing an edition.
    int currentNumber() const { return currentNumber_; }
    int currentDirection() const { return currentDirection_; }
    int currentAction() const { return currentAction_; }
    // The frame on display, -1 when nothing is (idle, or after a failed load).
    int frameIndex() const { return frameIndex_; }
    const LoadedAnimation& animation() const { return animation_; }
    const platform::Rect& drawingRect() const { return drawingRect_; }
    // The interval timer 1 was last started with, in milliseconds; 0 asks
    // for the platform's shortest.
    unsigned playbackInterval() const { return playbackInterval_; }
    SaveSettings& saveSettings() { return saveSettings_; }

    // The save button: the save dialog, then the export of the animation on
    // display and the records after it, in its direction and action.
    void SaveAnimations();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    platform::LResult WindowProc(unsigned message, platform::WParam wParam, platform::LParam lParam) override;
    bool OnCommand(platform::WParam wParam, platform::LParam lParam) override;
    void OnVScroll(int code, int position, int controlId) override;
    void OnTimer(unsigned id) override;
    void OnSize(int cx, int cy) override;
    void OnPaint(platform::DeviceContext& dc) override;

private:
    // The request that loaded the animation on display.
    struct Shown {
        DataSet set = DataSet::Base;
        std::int32_t record = -1;
        std::int32_t direction = -1;
        std::int32_t action = -1;
    };

    void FillDataSetList();
    void ChooseDataSet();
    void EmptyNumberSelector();
    void LoadRequested();
    bool AnimationFilesOpen(DataSet set) const;
    void ShowAnimation();
    void EnterFailedState(std::int32_t requestedAction);
    void ShowFields();
    void DrawFrame(platform::DeviceContext& memory, int width, int height) const;

    ArchiveTable& table_;
    Palette& globalPalette_;
    CGraphicPage& picturePage_;
    AnimationLibrary library_;

    int clientWidth_ = 0;
    int clientHeight_ = 0;
    platform::Rect drawingRect_;
    int currentDataSet_ = -1;
    std::int32_t animationCount_ = 0;
    std::int32_t currentNumber_ = -1;
    std::int32_t currentDirection_ = -1;
    std::int32_t currentAction_ = -1;
    std::optional<HeldAnimationInfo> held_;
    LoadedAnimation animation_;
    std::vector<platform::Bitmap> bitmaps_;  // one per run
    int frameIndex_ = -1;
    unsigned playbackInterval_ = 0;
    Shown shown_;
    SaveSettings saveSettings_{"", "", 1};
};

// The text of the action-name field: the name, or the number of an action
// the table does not name.
std::string ActionText(std::int32_t action);

// The playback tick: one frame per cycle ÷ frameCount milliseconds
// (truncated); 0, the shortest interval, for a negative cycle or no frames.
unsigned PlaybackInterval(const AnimationSequence& sequence);

}  // namespace kavelo::ui
