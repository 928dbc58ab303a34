#include "anim_page.h"

#include <algorithm>
#include <climits>

#include <QCoreApplication>
#include <QKeyEvent>

#include "page_messages.h"
#include "platform/controls.h"
#include "platform/up_down.h"
#include "res/dialog_templates.h"
#include "view_picture.h"

namespace kavelo::ui {

namespace {
using namespace animation_ids;
using platform::UpDown;
using Outcome = viewer::AnimationPlayer::Outcome;

// The only timer of the program: one tick per animation frame.
constexpr unsigned kPlaybackTimer = 1;
// The view keeps this distance from the edition list and from the page's
// right and bottom edges.
constexpr int kDrawingGap = 10;

// A typed value as a selector takes it: beyond 32 bits it is at the end of
// every range, never 0.
std::int32_t Saturated(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}
}  // namespace

CAnimPage::CAnimPage(ArchiveTable& table, Palette& globalPalette, CGraphicPage& picturePage)
    : PropertyPage(AnimationTemplate()),
      table_(table),
      globalPalette_(globalPalette),
      picturePage_(picturePage),
      player_(table, globalPalette),
      list_(table) {}

CAnimPage::~CAnimPage() {
    // The list view reads the list of records, which goes before the
    // page's child widgets do.
    delete listView_;
    listView_ = nullptr;
}

bool CAnimPage::OnInitDialog() {
    PropertyPage::OnInitDialog();
    // The view starts right of the list of records, level with the top of
    // the edition list.
    drawingRect_.left = ControlRect(kListFilter).right + kDrawingGap;
    drawingRect_.top = ControlRect(kDataSets).top;
    view_ = new platform::PictureView(*this, kView);
    AddItem(kView, view_);
    view_->SetOutline(false);
    status_ = new QLabel(this);
    AddItem(kPlaybackStatus, status_);
    status_->show();
    listView_ = new AnimationListView(this, list_);
    AddItem(kRecordList, listView_);
    listView_->SetChosenHandler([this](std::int32_t number) { ChooseRecord(number); });
    listView_->show();
    auto* filter = Item<platform::Edit>(kListFilter);
    filter->setPlaceholderText(QCoreApplication::translate("kavelo", "搜索编号或动作名"));
    QObject::connect(filter, &QLineEdit::textChanged, this, [this](const QString& text) {
        list_.SetFilter(text.toStdString());
        listView_->Reload();
    });
    auto* speeds = Item<platform::ComboBox>(kSpeed);
    for (const int quarters : viewer::kSpeedQuarters) {
        const int index = speeds->AddString(viewer::SpeedText(quarters), quarters);
        if (quarters == viewer::kNormalSpeed) speeds->SetCurSel(index);
    }
    PlaceView();
    view_->show();
    SetZoom(startZoom_);
    if (startBlack_) SetBlackBackground(true);
    keys_ = std::make_unique<PageKeys>(*this, [this](QKeyEvent& key) { return OnKey(key); });
    for (int id : {kNumberSpin, kDirectionSpin, kActionSpin}) {
        auto* spin = Item<UpDown>(id);
        spin->SetRange32(0, 0);
        spin->SetPos32(0);
    }
    FillDataSetList();
    return true;
}

void CAnimPage::FillDataSetList() {
    auto* list = Item<platform::ComboBox>(kDataSets);
    list->ResetContent();
    for (const DataSet set : player_.Editions())
        list->AddTranslatedString(EditionLabels[static_cast<std::size_t>(set)], static_cast<int>(set));
}

void CAnimPage::ChooseDataSet() {
    auto* list = Item<platform::ComboBox>(kDataSets);
    const int selected = list->GetCurSel();
    if (selected < 0) return;
    ChooseEdition(static_cast<DataSet>(list->GetItemData(selected)));
}

void CAnimPage::ChooseEdition(DataSet set) {
    if (!player_.ChooseEdition(set)) return;
    auto* spin = Item<UpDown>(kNumberSpin);
    spin->SetPos32(0);
    const bool any = player_.count() > 0;
    spin->SetRange32(0, any ? player_.count() - 1 : 0);
    for (int id : {kNumber, kNumberSpin}) GetDlgItem(id)->setEnabled(any);
    EmptyNumberSelector();
    ResetRecordList();
    // The edition's first animation replaces what the old one played; an
    // edition without animations shows nothing.
    if (any) {
        PostMessage(kLoadAnimation);
    } else {
        KillTimer(kPlaybackTimer);
        player_.Stop();
        ShowNothing();
        ShowFields();
    }
}

void CAnimPage::OpenAt(DataSet set, std::int32_t number, std::int32_t direction, std::int32_t action) {
    auto* list = Item<platform::ComboBox>(kDataSets);
    for (int i = 0; i < list->GetCount(); ++i)
        if (list->GetItemData(i) == static_cast<int>(set)) list->SetCurSel(i);
    ChooseEdition(set);
    if (player_.edition() != static_cast<int>(set)) return;
    SetDlgItemInt(kNumber, number);
    SetDlgItemInt(kDirection, direction);
    SetDlgItemInt(kAction, action);
    // The selectors still hold the ranges of the record scanned before (none
    // yet at start-up); the record asked for sets its own when it is read,
    // so the direction and action are taken as given.
    for (const auto& [spin, value] : {std::pair{kDirectionSpin, direction}, std::pair{kActionSpin, action}}) {
        auto* selector = Item<UpDown>(spin);
        selector->SetRange32(selector->lowest(), std::max(selector->highest(), value));
    }
    OnOK();
}

// An edition without animations offers no number.
void CAnimPage::EmptyNumberSelector() {
    if (player_.edition() != -1 && player_.count() <= 0) SetDlgItemText(kNumber, "");
}

void CAnimPage::OnOK() {
    // The typed values go through the selectors, which keep them in range.
    const struct {
        int edit, spin;
    } selectors[] = {{kNumber, kNumberSpin}, {kDirection, kDirectionSpin}, {kAction, kActionSpin}};
    std::int32_t typed[3];
    for (int i = 0; i < 3; ++i) typed[i] = Saturated(viewer::ParseTypedNumber(GetDlgItemText(selectors[i].edit)));
    for (int i = 0; i < 3; ++i) {
        auto* spin = Item<UpDown>(selectors[i].spin);
        spin->SetPos32(typed[i]);
        SetDlgItemInt(selectors[i].edit, spin->GetPos32());
    }
    EmptyNumberSelector();
    RequestLoad();
}

void CAnimPage::OnVScroll(int code, int, int controlId) {
    if (code != platform::kSbThumbPosition) return;
    if (controlId == kNumberSpin || controlId == kDirectionSpin || controlId == kActionSpin) RequestLoad();
}

void CAnimPage::RequestLoad() {
    // Requests faster than loads (a held key) never queue a backlog: the
    // load that runs takes the selectors as they are then.
    if (loadPosted_) return;
    loadPosted_ = PostMessage(kLoadAnimation);
}

void CAnimPage::LoadRequested() {
    loadPosted_ = false;
    if (player_.edition() == -1) return;
    auto* directionSpin = Item<UpDown>(kDirectionSpin);
    auto* actionSpin = Item<UpDown>(kActionSpin);
    const std::int32_t direction = directionSpin->GetPos32();
    const std::int32_t action = actionSpin->GetPos32();
    const auto result = player_.Load(Item<UpDown>(kNumberSpin)->GetPos32(), direction, action);
    if (result.scan) {
        // A new record: its sequences give the ranges; the values stay.
        directionSpin->SetRange32(0, result.scan->highestDirection);
        actionSpin->SetRange32(0, result.scan->highestAction);
        SetDlgItemInt(kDirection, direction);
        SetDlgItemInt(kAction, action);
    }
    switch (result.outcome) {
        case Outcome::Ignored:
        case Outcome::Unchanged:
            ShowNames();
            return;
        case Outcome::Playing:
            KillTimer(kPlaybackTimer);
            BuildFrames();
            StartTimer();
            ShowFrame();
            ShowFields();
            ShowNames();
            listView_->ShowNumber(player_.currentRecord() - RecordBase(static_cast<DataSet>(player_.edition())));
            return;
        case Outcome::Failed:
            // Nothing of the sequence before stays on screen: the view and
            // the fields empty, the status line says why.
            KillTimer(kPlaybackTimer);
            ShowNothing();
            ShowFields();
            if (player_.edition() != -1) SetDlgItemInt(kCount, player_.count());
            SetDlgItemText(kActionName, viewer::ActionText(action));
            ShowNames();
            ShowStatus();
            return;
    }
}

void CAnimPage::StartTimer() {
    tick_ = player_.TimerInterval();
    KillTimer(kPlaybackTimer);
    if (!player_.paused()) SetTimer(kPlaybackTimer, tick_);
    SetDlgItemText(kPlayPause, player_.paused() ? QCoreApplication::translate("kavelo", "播放").toStdString()
                                                : QCoreApplication::translate("kavelo", "暂停").toStdString());
    ShowStatus();
}

void CAnimPage::TogglePause() {
    player_.SetPaused(!player_.paused());
    if (player_.Playing())
        StartTimer();
    else
        SetDlgItemText(kPlayPause, player_.paused() ? QCoreApplication::translate("kavelo", "播放").toStdString()
                                                    : QCoreApplication::translate("kavelo", "暂停").toStdString());
}

void CAnimPage::StepFrame(int delta) {
    const bool wasPaused = player_.paused();
    if (player_.StepFrame(delta)) ShowFrame();
    if (!wasPaused || !player_.Playing()) {
        KillTimer(kPlaybackTimer);
        SetDlgItemText(kPlayPause, QCoreApplication::translate("kavelo", "播放").toStdString());
    }
    ShowStatus();
}

void CAnimPage::SetSpeed(int quarters) {
    player_.SetSpeed(quarters);
    auto* speeds = Item<platform::ComboBox>(kSpeed);
    for (int i = 0; i < speeds->GetCount(); ++i)
        if (speeds->GetItemData(i) == player_.speed()) speeds->SetCurSel(i);
    if (HasTimer(kPlaybackTimer)) StartTimer();
    ShowStatus();
}

std::string CAnimPage::statusText() const { return status_ != nullptr ? status_->text().toStdString() : std::string(); }

void CAnimPage::ShowStatus() {
    if (status_ == nullptr) return;
    const std::string text = player_.Playing() ? player_.PlaybackStatus() : player_.failure();
    status_->setText(QString::fromStdString(text));
}

void CAnimPage::ShowNames() {
    auto* direction = Item<UpDown>(kDirectionSpin);
    auto* action = Item<UpDown>(kActionSpin);
    const std::int32_t d = direction->GetPos32();
    const std::int32_t a = action->GetPos32();
    SetDlgItemText(kDirectionName, player_.pairs().empty() ? std::string() : viewer::DirectionText(d));
    // The actions the record has in this direction, by name.
    auto* choice = Item<platform::ComboBox>(kActionChoice);
    choice->ResetContent();
    for (const std::int32_t offered : player_.ActionsIn(d)) {
        const int index = choice->AddString(std::to_string(offered) + " " + viewer::ActionText(offered), offered);
        if (offered == a) choice->SetCurSel(index);
    }
}

void CAnimPage::ChooseAction() {
    auto* choice = Item<platform::ComboBox>(kActionChoice);
    const int selected = choice->GetCurSel();
    if (selected < 0) return;
    Item<UpDown>(kActionSpin)->SetPos32(static_cast<std::int32_t>(choice->GetItemData(selected)));
    RequestLoad();
}

void CAnimPage::ChooseRecord(std::int32_t number) {
    if (!player_.HasNumbers()) return;
    Item<UpDown>(kNumberSpin)->SetPos32(number);
    RequestLoad();
}

void CAnimPage::StepSelector(int spinId, int delta) {
    if (player_.edition() == -1 || (spinId == kNumberSpin && !player_.HasNumbers())) return;
    // As a click of the selector's arrow: wraps, and asks for a load.
    Item<UpDown>(spinId)->Step(delta);
}

bool CAnimPage::OnKey(QKeyEvent& key) {
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier) return false;
    switch (key.key()) {
        case Qt::Key_Space:
            if (!key.isAutoRepeat()) TogglePause();
            return true;
        case Qt::Key_Comma:
            StepFrame(-1);
            return true;
        case Qt::Key_Period:
            StepFrame(1);
            return true;
        case Qt::Key_Left:
        case Qt::Key_Right:
            StepSelector(kNumberSpin, key.key() == Qt::Key_Right ? 1 : -1);
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            StepSelector(kDirectionSpin, key.key() == Qt::Key_Down ? 1 : -1);
            return true;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            StepSelector(kActionSpin, key.key() == Qt::Key_PageDown ? 1 : -1);
            return true;
        default:
            return false;
    }
}

void CAnimPage::ResetRecordList() {
    if (player_.edition() != -1 && player_.AnimationFilesOpen())
        list_.Reset(static_cast<DataSet>(player_.edition()), player_.count());
    else
        list_.Reset(std::nullopt, 0);
    if (listView_ != nullptr) listView_->Reload();
}

bool CAnimPage::blackBackground() const {
    auto* box = Item<platform::CheckBox>(kBlackBackground);
    return box != nullptr && box->GetCheck();
}

void CAnimPage::SetBlackBackground(bool on) {
    startBlack_ = on;
    if (auto* box = Item<platform::CheckBox>(kBlackBackground)) box->SetCheck(on);
    if (view_ != nullptr)
        view_->SetBackground(on ? platform::ViewBackground::Black : platform::ViewBackground::Checkerboard);
}

void CAnimPage::BuildFrames() {
    // Every run gets its picture now, so that a tick only switches.
    const LoadedAnimation& animation = player_.animation();
    const Palette& palette = player_.DisplayPalette();
    frames_.clear();
    for (std::size_t r = 0; r < animation.runs.size(); ++r) {
        const viewer::AnchorBox box = player_.RunBox(r);
        frames_.push_back(MakeViewPicture(animation.runs[r].image, palette, QPoint(-box.left, -box.top)));
    }
}

void CAnimPage::ShowFrame() {
    const int run = player_.CurrentRun();
    if (run < 0 || static_cast<std::size_t>(run) >= frames_.size()) {
        ShowNothing();
        return;
    }
    // The sequence's whole canvas stays in view, so the figure keeps its
    // place from frame to frame.
    const viewer::AnchorBox canvas = player_.Canvas();
    view_->SetPicture(frames_[static_cast<std::size_t>(run)], QRect(canvas.left, canvas.top, canvas.width, canvas.height));
}

void CAnimPage::ShowNothing() {
    frames_.clear();
    view_->Clear();
}

void CAnimPage::ShowFields() {
    const viewer::AnimationFields fields = player_.Fields();
    const std::pair<int, const std::string*> texts[] = {
        {kCount, &fields.count},         {kAnimationNumber, &fields.number}, {kActionName, &fields.actionName},
        {kCycle, &fields.cycle},         {kFrameCount, &fields.frameCount},  {kRunCount, &fields.runCount},
        {kPalette, &fields.palette},
    };
    for (const auto& [id, text] : texts) SetDlgItemText(id, *text);
}

void CAnimPage::OnTimer(unsigned id) {
    if (id != kPlaybackTimer) return;
    // A run stays on screen for its repeat count of ticks: only a change of
    // run repaints.
    if (player_.Advance(tick_)) ShowFrame();
    ShowStatus();
}

platform::LResult CAnimPage::WindowProc(unsigned message, platform::WParam wParam, platform::LParam lParam) {
    switch (message) {
        case kArchivesRebuilt:
            // The files were opened again, perhaps from another folder:
            // nothing read from the old ones plays on or is reused.
            KillTimer(kPlaybackTimer);
            player_.ArchivesReopened();
            FillDataSetList();
            ShowNothing();
            ShowFields();
            ShowNames();
            ShowStatus();
            ResetRecordList();
            return 0;
        case kArchivesClosing:
            // The worker naming the records must not read files being closed.
            list_.Reset(std::nullopt, 0);
            if (listView_ != nullptr) listView_->Reload();
            return 0;
        case kGlobalPaletteChanged:
            // The playing animation recolours at once when the global
            // palette colours it.
            if (player_.Playing() && player_.animation().palette.empty()) {
                BuildFrames();
                ShowFrame();
            }
            return 0;
        case kLanguageChanged:
            if (player_.shown()) ShowFields();
            return 0;
        case kLoadAnimation:
            LoadRequested();
            return 0;
        default:
            return PropertyPage::WindowProc(message, wParam, lParam);
    }
}

bool CAnimPage::OnCommand(platform::WParam wParam, platform::LParam lParam) {
    const int id = platform::LowWord(wParam);
    const int code = platform::HighWord(wParam);
    if (id == kDataSets && code == platform::kCbnSelChange) {
        ChooseDataSet();
        return true;
    }
    if (id == kBlackBackground && code == platform::kBnClicked) {
        SetBlackBackground(Item<platform::CheckBox>(kBlackBackground)->GetCheck());
        return true;
    }
    if (code == platform::kBnClicked && (id == kStepBack || id == kStepForward)) {
        StepFrame(id == kStepForward ? 1 : -1);
        return true;
    }
    if (id == kPlayPause && code == platform::kBnClicked) {
        TogglePause();
        return true;
    }
    if (id == kSpeed && code == platform::kCbnSelChange) {
        auto* speeds = Item<platform::ComboBox>(kSpeed);
        if (speeds->GetCurSel() >= 0) SetSpeed(static_cast<int>(speeds->GetItemData(speeds->GetCurSel())));
        return true;
    }
    if (id == kActionChoice && code == platform::kCbnSelChange) {
        ChooseAction();
        return true;
    }
    if (id == kSave && code == platform::kBnClicked) {
        SaveAnimations();
        return true;
    }
    return PropertyPage::OnCommand(wParam, lParam);
}

void CAnimPage::OnSize(int cx, int cy) {
    drawingRect_.right = cx - kDrawingGap;
    drawingRect_.bottom = cy - kDrawingGap;
    PlaceView();
}

void CAnimPage::PlaceView() {
    if (view_ == nullptr) return;
    // The status line takes one line under the view, the list of records
    // the column under its filter; the view takes all the rest.
    const int statusHeight = status_->sizeHint().height();
    QRect area = drawingRect_.ToQRect();
    view_->setGeometry(area.adjusted(0, 0, 0, -statusHeight));
    status_->setGeometry(area.left(), area.bottom() - statusHeight + 1, area.width(), statusHeight);
    const QRect filter = GetDlgItem(kListFilter)->geometry();
    listView_->setGeometry(filter.left(), filter.bottom() + kDrawingGap / 2, filter.width(),
                           std::max(0, drawingRect_.bottom - filter.bottom() - kDrawingGap / 2));
}

void CAnimPage::SetZoom(int zoom) {
    startZoom_ = zoom;
    if (view_ != nullptr) view_->SetZoomOrFit(zoom);
}

}  // namespace kavelo::ui
