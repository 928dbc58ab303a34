#include "anim_page.h"

#include <exception>

#include "page_messages.h"
#include "palette_files.h"
#include "picture_bitmap.h"
#include "pixel_view.h"
#include "platform/controls.h"
#include "platform/up_down.h"
#include "res/dialog_templates.h"

namespace kavelo::ui {

namespace {
using namespace animation_ids;
using platform::UpDown;

// The only timer of the program: one tick per animation frame.
constexpr unsigned kPlaybackTimer = 1;
// The drawing area keeps this distance from the edition list and from the
// page's right and bottom edges.
constexpr int kDrawingGap = 10;
// Pictures are drawn this far inside the area's outline.
constexpr int kOutlineWidth = 1;
}  // namespace

std::string ActionText(std::int32_t action) {
    const char* name = ActionName(action);
    return name != nullptr ? name : std::to_string(action);
}

unsigned PlaybackInterval(const AnimationSequence& sequence) {
    if (sequence.frameCount <= 0 || sequence.cycle <= 0) return 0;
    return static_cast<unsigned>(sequence.cycle / sequence.frameCount);
}

CAnimPage::CAnimPage(ArchiveTable& table, Palette& globalPalette, CGraphicPage& picturePage)
    : PropertyPage(AnimationTemplate()),
      table_(table),
      globalPalette_(globalPalette),
      picturePage_(picturePage),
      library_(table) {}

CAnimPage::~CAnimPage() = default;

bool CAnimPage::OnInitDialog() {
    PropertyPage::OnInitDialog();
    // The drawing area starts right of the edition list, level with its top.
    const platform::Rect list = ControlRect(kDataSets);
    drawingRect_.left = list.right + kDrawingGap;
    drawingRect_.top = list.top;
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
    // Every edition whose picture files are open; an item's data is its
    // DataSet, since a closed edition leaves a gap.
    for (int d = 0; 4u * static_cast<unsigned>(d) < table_.count() && d < kDataSetCount; ++d) {
        const auto set = static_cast<DataSet>(d);
        if (!table_.IsOpen(set, ArchiveKind::PictureIndex) || !table_.IsOpen(set, ArchiveKind::PictureData)) continue;
        list->AddString(EditionLabels[static_cast<std::size_t>(d)], d);
    }
}

void CAnimPage::ChooseDataSet() {
    auto* list = Item<platform::ComboBox>(kDataSets);
    const int selected = list->GetCurSel();
    if (selected < 0) return;
    const int set = static_cast<int>(list->GetItemData(selected));
    if (set == currentDataSet_) return;
    currentDataSet_ = set;
    auto* spin = Item<UpDown>(kNumberSpin);
    spin->SetPos32(0);
    animationCount_ = AnimationCount(table_, static_cast<DataSet>(set));
    const bool any = animationCount_ > 0;
    spin->SetRange32(0, any ? animationCount_ - 1 : 0);
    for (int id : {kNumber, kNumberSpin}) GetDlgItem(id)->setEnabled(any);
    EmptyNumberSelector();
    // The next request loads whatever it names; what plays goes on until then.
    currentNumber_ = currentDirection_ = currentAction_ = -1;
}

// An edition without animations offers no number.
void CAnimPage::EmptyNumberSelector() {
    if (currentDataSet_ != -1 && animationCount_ <= 0) SetDlgItemText(kNumber, "");
}

void CAnimPage::OnOK() {
    // The typed values go through the selectors, which keep them in range.
    const struct {
        int edit, spin;
    } selectors[] = {{kNumber, kNumberSpin}, {kDirection, kDirectionSpin}, {kAction, kActionSpin}};
    int typed[3];
    for (int i = 0; i < 3; ++i) typed[i] = GetDlgItemInt(selectors[i].edit);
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

bool CAnimPage::AnimationFilesOpen(DataSet set) const {
    return table_.IsOpen(set, ArchiveKind::AnimationIndex) && table_.IsOpen(set, ArchiveKind::AnimationData);
}

void CAnimPage::LoadRequested() {
    if (currentDataSet_ == -1) return;
    const auto set = static_cast<DataSet>(currentDataSet_);
    auto* directionSpin = Item<UpDown>(kDirectionSpin);
    auto* actionSpin = Item<UpDown>(kActionSpin);
    const std::int32_t direction = directionSpin->GetPos32();
    const std::int32_t action = actionSpin->GetPos32();
    // An edition listed for its pictures may have its animation files
    // closed: nothing can be read, and nothing is.
    if (!AnimationFilesOpen(set)) {
        EnterFailedState(action);
        return;
    }
    if (animationCount_ <= 0) return;
    const std::int32_t record = Item<UpDown>(kNumberSpin)->GetPos32() + RecordBase(set);

    try {
        // A new record: its sequences give the ranges of direction and
        // action. The values stay as they are, in range or not.
        if (!held_ || held_->set != set || held_->record != record) {
            const SequenceScan scan = library_.ScanSequences(set, record);
            held_ = HeldAnimationInfo{set, record, scan.info};
            directionSpin->SetRange32(0, scan.highestDirection);
            actionSpin->SetRange32(0, scan.highestAction);
            SetDlgItemInt(kDirection, direction);
            SetDlgItemInt(kAction, action);
        }
        // The same request again changes nothing while it plays; after a
        // failed load it is tried again.
        if (frameIndex_ != -1 && record == currentNumber_ && direction == currentDirection_ &&
            action == currentAction_)
            return;

        KillTimer(kPlaybackTimer);
        // The loader leaves animation_ as it was when it fails.
        library_.LoadAnimation(set, record, direction, action, animation_, &*held_);
        // A sequence without frames cannot be played.
        if (animation_.frameRuns.empty() || animation_.runs.empty()) {
            EnterFailedState(action);
            return;
        }
        shown_ = {set, record, direction, action};
        ShowAnimation();
    } catch (const std::exception&) {
        // The failure's text is shown nowhere: the empty view says it.
        EnterFailedState(action);
    }
}

void CAnimPage::ShowAnimation() {
    // Every run gets its bitmap now, so that painting only copies.
    const Palette& palette = ChoosePalette(animation_.palette, globalPalette_);
    bitmaps_.clear();
    bitmaps_.resize(animation_.runs.size());
    for (std::size_t r = 0; r < animation_.runs.size(); ++r)
        picturePage_.MakePictureBitmap(ViewOf(animation_.runs[r].image), palette, bitmaps_[r]);

    currentNumber_ = shown_.record;
    currentDirection_ = shown_.direction;
    currentAction_ = shown_.action;
    frameIndex_ = 0;
    NormaliseRunOffsets(animation_.runs);
    playbackInterval_ = PlaybackInterval(animation_.sequence);
    SetTimer(kPlaybackTimer, playbackInterval_);
    InvalidateRect(drawingRect_);
    ShowFields();
}

void CAnimPage::EnterFailedState(std::int32_t requestedAction) {
    frameIndex_ = -1;
    KillTimer(kPlaybackTimer);
    InvalidateRect(drawingRect_);
    SetDlgItemText(kActionName, ActionText(requestedAction));
}

void CAnimPage::ShowFields() {
    SetDlgItemInt(kCount, animationCount_);
    SetDlgItemInt(kAnimationNumber, held_ ? held_->info.number : 0);
    SetDlgItemInt(kFrameCount, animation_.sequence.frameCount);
    SetDlgItemInt(kRunCount, static_cast<int>(animation_.runs.size()));
    SetDlgItemText(kActionName, ActionText(currentAction_));
    SetDlgItemText(kPalette, animation_.palette.empty() ? "全局" : "隐藏");
    SetDlgItemText(kCycle, std::to_string(animation_.sequence.cycle) + "毫秒");
}

void CAnimPage::OnTimer(unsigned id) {
    if (id != kPlaybackTimer || frameIndex_ < 0 || animation_.frameRuns.empty()) return;
    const std::size_t previous = static_cast<std::size_t>(frameIndex_) % animation_.frameRuns.size();
    const std::size_t next = (previous + 1) % animation_.frameRuns.size();
    frameIndex_ = static_cast<int>(next);
    // A run stays on screen for its repeat count of ticks: only a change of
    // run repaints.
    if (animation_.frameRuns[next] != animation_.frameRuns[previous]) InvalidateRect(drawingRect_);
}

platform::LResult CAnimPage::WindowProc(unsigned message, platform::WParam wParam, platform::LParam lParam) {
    switch (message) {
        case kArchivesRebuilt:
            // The files were opened again, perhaps from another folder: what
            // was read from the old ones (the count, the held record, the
            // hidden-palette candidates) is not reused, and choosing even the
            // same edition again takes it afresh. What plays goes on until the
            // next load.
            currentDataSet_ = -1;
            currentNumber_ = currentDirection_ = currentAction_ = -1;
            held_.reset();
            library_.ForgetHiddenPaletteList();
            FillDataSetList();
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
    if (id == kSave && code == platform::kBnClicked) {
        SaveAnimations();
        return true;
    }
    return PropertyPage::OnCommand(wParam, lParam);
}

void CAnimPage::OnSize(int cx, int cy) {
    drawingRect_.right = cx - kDrawingGap;
    drawingRect_.bottom = cy - kDrawingGap;
    clientWidth_ = cx;
    clientHeight_ = cy;
    Invalidate();
}

void CAnimPage::OnPaint(platform::DeviceContext& dc) {
    const int width = drawingRect_.Width();
    const int height = drawingRect_.Height();
    // Drawn off screen and copied in one piece, so the view does not
    // flicker. An area too small for an image shows nothing.
    platform::Bitmap image;
    if (!image.CreateCompatible(width, height)) return;
    {
        platform::DeviceContext memory(image);
        if (Item<platform::CheckBox>(kBlackBackground)->GetCheck()) memory.SelectBrush({platform::kBlack});
        // The outline covers columns 0 and width - 2, rows 0 and height - 2;
        // the last column and row keep the image's own black.
        memory.Rectangle(0, 0, width - 1, height - 1);
        if (frameIndex_ != -1 && clientWidth_ > 0 && clientHeight_ > 0) DrawFrame(memory, width, height);
    }
    dc.BitBlt(drawingRect_.left, drawingRect_.top, width, height, image, 0, 0);
}

void CAnimPage::DrawFrame(platform::DeviceContext& memory, int width, int height) const {
    if (frameIndex_ < 0 || static_cast<std::size_t>(frameIndex_) >= animation_.frameRuns.size()) return;
    const std::int32_t run = animation_.frameRuns[static_cast<std::size_t>(frameIndex_)];
    if (run < 0 || static_cast<std::size_t>(run) >= bitmaps_.size()) return;
    const platform::Bitmap& bitmap = bitmaps_[static_cast<std::size_t>(run)];
    const PictureInfo& info = animation_.runs[static_cast<std::size_t>(run)].image.info;
    // Offsets were normalised to be non-negative; damaged ones may still lie
    // far outside the area.
    const std::int64_t x = std::int64_t{info.offsetX} + kOutlineWidth;
    const std::int64_t y = std::int64_t{info.offsetY} + kOutlineWidth;
    if (x >= width || y >= height) return;
    // The hidden palette's entry 0 is the see-through colour, else black.
    const platform::ColorRef key =
        animation_.palette.empty() ? platform::kBlack : EntryColour(animation_.palette.front());
    const int w = std::min(info.width, bitmap.Width());
    const int h = std::min(info.height, bitmap.Height());
    memory.TransparentBlt(static_cast<int>(x), static_cast<int>(y), w, h, bitmap, 0, 0, w, h, key);
}

}  // namespace kavelo::ui
