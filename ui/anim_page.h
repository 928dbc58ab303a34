#pragma once

#include <QLabel>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "animation.h"
#include "animation_list.h"
#include "animation_list_view.h"
#include "animation_player.h"
#include "page_keys.h"
#include "archive_table.h"
#include "data_set.h"
#include "graphic_page.h"
#include "palette.h"
#include "platform/picture_view.h"
#include "platform/property_sheet.h"

namespace kavelo::ui {

// The animation page: choose an edition, an animation by its physical
// number, a direction and an action; the page loads that sequence, plays it
// at the speed the archive gives it, its common anchor at the centre of the
// view, and shows facts about it. Loads are posted to the page itself and
// playback runs on timer 1; what plays is the AnimationPlayer's.
class CAnimPage : public platform::PropertyPage {
public:
    CAnimPage(ArchiveTable& table, Palette& globalPalette, CGraphicPage& picturePage);
    ~CAnimPage() override;

    int currentDataSet() const { return player_.edition(); }
    int animationCount() const { return player_.count(); }
    // The absolute record number, direction and action of the last request
    // that loaded; -1 each before the first and after choosing an edition.
    int currentNumber() const { return player_.currentRecord(); }
    int currentDirection() const { return player_.currentDirection(); }
    int currentAction() const { return player_.currentAction(); }
    // The frame on display, -1 when nothing is (idle, or after a failed load).
    int frameIndex() const { return player_.frameIndex(); }
    const LoadedAnimation& animation() const { return player_.animation(); }
    const viewer::AnimationPlayer& player() const { return player_; }
    const platform::Rect& drawingRect() const { return drawingRect_; }
    platform::PictureView* view() const { return view_; }
    // The interval timer 1 was last started with, in milliseconds; 0 asks
    // for the platform's shortest.
    unsigned playbackInterval() const { return player_.interval(); }
    SaveSettings& saveSettings() { return saveSettings_; }

    // The save button: the save dialog, then the export of the animation on
    // display and the records after it, in its direction and action.
    void SaveAnimations();

    // Opens on an animation, as the command line asks.
    void OpenAt(DataSet set, std::int32_t number, std::int32_t direction, std::int32_t action);

    // The view's zoom (0 fits), also before the page has a window.
    void SetZoom(int zoom);

    // Playback control, as Space, "," and "." and the buttons ask for it.
    void TogglePause();
    void StepFrame(int delta);
    void SetSpeed(int quarters);
    // The status line under the view: frame, run, time, speed, or why
    // nothing plays.
    std::string statusText() const;
    // Steps a selector by one, wrapping within its range, and loads.
    void StepSelector(int spinId, int delta);
    // The searchable list of records.
    viewer::AnimationList& recordList() { return list_; }
    AnimationListView* recordListView() const { return listView_; }
    bool blackBackground() const;
    void SetBlackBackground(bool on);

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    platform::LResult WindowProc(unsigned message, platform::WParam wParam, platform::LParam lParam) override;
    bool OnCommand(platform::WParam wParam, platform::LParam lParam) override;
    void OnVScroll(int code, int position, int controlId) override;
    void OnTimer(unsigned id) override;
    void OnSize(int cx, int cy) override;

private:
    void FillDataSetList();
    void ChooseDataSet();
    void ChooseEdition(DataSet set);
    void EmptyNumberSelector();
    void LoadRequested();
    void BuildFrames();
    void ShowFrame();
    void ShowNothing();
    void ShowFields();

    bool OnKey(QKeyEvent& key);
    void RequestLoad();
    void StartTimer();
    void ShowStatus();
    void ShowNames();
    void ChooseAction();
    void ChooseRecord(std::int32_t number);
    void ResetRecordList();
    void PlaceView();

    ArchiveTable& table_;
    Palette& globalPalette_;
    CGraphicPage& picturePage_;
    viewer::AnimationPlayer player_;
    viewer::AnimationList list_;
    AnimationListView* listView_ = nullptr;
    QLabel* status_ = nullptr;
    std::unique_ptr<PageKeys> keys_;
    bool loadPosted_ = false;
    // The interval timer 1 runs at, which each tick passes to the clock.
    unsigned tick_ = 0;
    platform::PictureView* view_ = nullptr;
    int startZoom_ = 1;
    bool startBlack_ = false;
    platform::Rect drawingRect_;
    // One picture per run of the loaded sequence, built once per load.
    std::vector<std::shared_ptr<const platform::ViewPicture>> frames_;
    SaveSettings saveSettings_{"", "", 1};
};

}  // namespace kavelo::ui
