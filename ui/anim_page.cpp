#include "anim_page.h"

#include <algorithm>
#include <climits>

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
      player_(table, globalPalette) {}

CAnimPage::~CAnimPage() = default;

bool CAnimPage::OnInitDialog() {
    PropertyPage::OnInitDialog();
    // The view starts right of the edition list, level with its top.
    const platform::Rect list = ControlRect(kDataSets);
    drawingRect_.left = list.right + kDrawingGap;
    drawingRect_.top = list.top;
    view_ = new platform::PictureView(*this, kView);
    AddItem(kView, view_);
    view_->SetOutline(false);
    view_->setGeometry(drawingRect_.ToQRect());
    view_->show();
    SetZoom(startZoom_);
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
    PostMessage(kLoadAnimation);
}

void CAnimPage::OnVScroll(int code, int, int controlId) {
    if (code != platform::kSbThumbPosition) return;
    if (controlId == kNumberSpin || controlId == kDirectionSpin || controlId == kActionSpin)
        PostMessage(kLoadAnimation);
}

void CAnimPage::LoadRequested() {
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
            return;
        case Outcome::Playing:
            KillTimer(kPlaybackTimer);
            BuildFrames();
            SetTimer(kPlaybackTimer, player_.interval());
            ShowFrame();
            ShowFields();
            return;
        case Outcome::Failed:
            // The failure's text is shown nowhere: the empty view says it.
            KillTimer(kPlaybackTimer);
            ShowNothing();
            SetDlgItemText(kActionName, viewer::ActionText(action));
            return;
    }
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
    if (player_.Tick()) ShowFrame();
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
        const bool black = Item<platform::CheckBox>(kBlackBackground)->GetCheck();
        view_->SetBackground(black ? platform::ViewBackground::Black : platform::ViewBackground::Checkerboard);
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
    if (view_ != nullptr) view_->setGeometry(drawingRect_.ToQRect());
}

void CAnimPage::SetZoom(int zoom) {
    startZoom_ = zoom;
    if (view_ != nullptr) view_->SetZoomOrFit(zoom);
}

}  // namespace kavelo::ui
