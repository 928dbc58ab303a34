#pragma once

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "animation.h"
#include "animation_list.h"
#include "animation_list_view.h"
#include "animation_player.h"
#include "archive_table.h"
#include "batch_runner.h"
#include "installation.h"
#include "data_set.h"
#include "page_keys.h"
#include "palette.h"
#include "save_dlg.h"
#include "widgets/picture_view.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kavelo::widgets {
class NumberSpin;
}

namespace kavelo::ui {

// Object names of the animation page's controls.
namespace animation_names {
inline constexpr char kDataSets[] = "editions";
inline constexpr char kNumber[] = "number";
inline constexpr char kDirection[] = "direction";
inline constexpr char kAction[] = "action";
inline constexpr char kOk[] = "ok";
inline constexpr char kBlackBackground[] = "blackBackground";
inline constexpr char kSave[] = "save";
inline constexpr char kCount[] = "count";
inline constexpr char kAnimationNumber[] = "animationNumber";
inline constexpr char kActionName[] = "actionName";
inline constexpr char kCycle[] = "cycle";
inline constexpr char kFrameCount[] = "frameCount";
inline constexpr char kRunCount[] = "runCount";
inline constexpr char kPalette[] = "palette";
inline constexpr char kView[] = "view";
inline constexpr char kDirectionName[] = "directionName";
inline constexpr char kActionChoice[] = "actionChoice";
inline constexpr char kStepBack[] = "stepBack";
inline constexpr char kPlayPause[] = "playPause";
inline constexpr char kStepForward[] = "stepForward";
inline constexpr char kSpeed[] = "speed";
inline constexpr char kListFilter[] = "listFilter";
inline constexpr char kRecordList[] = "recordList";
inline constexpr char kPlaybackStatus[] = "playbackStatus";
}  // namespace animation_names

// The selectors of a record: the keys and tests step them by name.
enum class Selector { Number, Direction, Action };

// The animation page: choose an edition, an animation by its physical
// number, a direction and an action; the page loads that sequence, plays it
// at the speed the archive gives it, its common anchor at the centre of the
// view, and shows facts about it. Loads are queued to the page itself and
// playback runs on one timer; what plays is the AnimationPlayer's.
class CAnimPage : public QWidget {
    Q_OBJECT
public:
    // Batches run on batches, which the other pages share.
    CAnimPage(Palette& globalPalette, BatchRunner& batches);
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
    widgets::PictureView* view() const { return view_; }
    // The interval the playback timer was last started with, in
    // milliseconds; 0 asks for the platform's shortest.
    unsigned playbackInterval() const { return player_.interval(); }
    // Whether the playback timer runs.
    bool ticking() const { return playback_.isActive(); }
    // One tick of the playback timer.
    void Tick();
    // Stops the playback timer without pausing: the frames then move only
    // by Tick (tests and tools step them themselves).
    void StopTicking() { playback_.stop(); }
    SaveSettings& saveSettings() { return saveSettings_; }

    // The save button: the save dialog, then the export of the animation on
    // display and the records after it, in its direction and action.
    void SaveAnimations();

    // Opens on an animation, as the command line asks.
    void OpenAt(DataSet set, std::int32_t number, std::int32_t direction, std::int32_t action);
    // Plays again what an earlier run played, as far as it still exists:
    // an edition no longer open keeps the one on show, a record beyond the
    // count the first, a pair the record lacks the first it has; nothing
    // is said.
    void Restore(DataSet set, std::int32_t number, std::int32_t direction, std::int32_t action);

    // The view's zoom (0 fits).
    void SetZoom(int zoom);

    // Playback control, as Space, "," and "." and the buttons ask for it.
    void TogglePause();
    void StepFrame(int delta);
    void SetSpeed(int quarters);
    // The status line under the view: frame, run, time, speed, or why
    // nothing plays.
    std::string statusText() const;
    // Steps a selector by one and loads, as the keys do: the number through
    // the edition's records, opening each on a pair it has; the direction
    // through the directions the record has, the action through its actions
    // in the direction, wrapping. Before a record is known, as the
    // selector's own arrows: through the whole range.
    void StepSelector(Selector selector, int delta);
    // The searchable list of records.
    viewer::AnimationList& recordList() { return list_; }
    AnimationListView* recordListView() const { return listView_; }
    bool blackBackground() const;
    void SetBlackBackground(bool on);

    // "確定" and Enter: loads what the selectors hold.
    void LoadTyped();

    // The archives were opened anew: nothing read from them plays on.
    void ArchivesReopened(viewer::InstallationPtr archives);
    // Another global palette: what plays recolours.
    void GlobalPaletteChanged();

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Retranslate();
    void FillDataSetList();
    void ChooseEdition(DataSet set);
    void EmptyNumberSelector();
    void LoadRequested();
    void BuildFrames();
    void ShowFrame();
    void ShowNothing();
    void ShowFields();
    void ShowPlayPause();
    void Tell(const std::string& text);

    bool OnKey(QKeyEvent& key);
    void RequestLoad();
    // A load that opens the record on a pair it has.
    void RequestOpen();
    void StartTimer();
    void ShowStatus();
    void ShowNames();
    void ChooseAction(int index);
    void ChooseRecord(std::int32_t number);
    void ResetRecordList();
    widgets::NumberSpin* SpinOf(Selector selector) const;

    viewer::InstallationPtr archives_ = viewer::NoInstallation();
    Palette& globalPalette_;
    BatchRunner& batches_;
    viewer::AnimationPlayer player_;
    viewer::AnimationList list_;
    std::unique_ptr<PageKeys> keys_;
    bool loadPosted_ = false;
    // The posted load opens its record (see AnimationPlayer::Open).
    bool openPosted_ = false;
    // The interval the timer runs at, which each tick passes to the clock.
    unsigned tick_ = 0;
    QTimer playback_;
    // One picture per run of the loaded sequence, built once per load.
    std::vector<std::shared_ptr<const widgets::ViewPicture>> frames_;
    SaveSettings saveSettings_{"", "", 1};

    QComboBox* dataSets_;
    QLabel* numberLabel_;
    widgets::NumberSpin* number_;
    QLabel* directionLabel_;
    widgets::NumberSpin* direction_;
    QLabel* directionName_;
    QLabel* actionLabel_;
    widgets::NumberSpin* action_;
    QComboBox* actionChoice_;
    QCheckBox* black_;
    QPushButton* save_;
    QPushButton* ok_;
    struct Field {
        const char* name;
        const char* label;
        QLabel* labelWidget;
        QLineEdit* box;
    };
    std::vector<Field> fields_;
    QPushButton* stepBack_;
    QPushButton* playPause_;
    QPushButton* stepForward_;
    QComboBox* speed_;
    QLineEdit* listFilter_;
    AnimationListView* listView_;
    widgets::PictureView* view_;
    QLabel* status_;
};

}  // namespace kavelo::ui
