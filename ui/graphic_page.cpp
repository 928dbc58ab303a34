/*
 * Turns keys, wheel turns, spin and list changes into requests to a PictureBrowser, and shows what
 * it loads in a picture view and text fields. A request only records a number and posts
 * kLoadPicture; the load runs later in LoadCurrentPicture, so a burst of steps collapses into one
 * load. The spin position carries the stepping state, while loadPosted_ and boxOnFailure_ describe
 * the pending load. Zoom and transparency may be set before OnInitDialog has made the controls,
 * whereas OpenAt needs them to exist.
 */
#include "graphic_page.h"

#include <QKeyEvent>
#include <QWheelEvent>

#include "archive_error.h"
#include "page_messages.h"
#include "platform/controls.h"
#include "platform/translate.h"
#include "platform/up_down.h"
#include "res/dialog_templates.h"
#include "res/strings.h"
#include "view_picture.h"

namespace kavelo::ui {

namespace {
using namespace picture_ids;
using platform::Rect;

// The view keeps this distance from the DataSet list and from the page's
// right and bottom edges.
constexpr int kFrameGap = 10;
}  // namespace

// Both references are kept here and handed to browser_, so the table and the palette must outlive
// the page. CCtrlSheet ensures this by declaring them ahead of its pages.
CGraphicPage::CGraphicPage(ArchiveTable& table, Palette& globalPalette)
    : PropertyPage(PictureTemplate()), table_(table), globalPalette_(globalPalette), browser_(table, globalPalette) {}

CGraphicPage::~CGraphicPage() = default;

bool CGraphicPage::OnInitDialog() {
    PropertyPage::OnInitDialog();
    const Rect list = ControlRect(kDataSets);
    // With the list's right edge at 200 the view starts at 210, level with the list's top. OnSize
    // supplies the right and bottom edges.
    frameRect_.left = list.right + kFrameGap;
    frameRect_.top = list.top;
    view_ = new platform::PictureView(*this, kView);
    AddItem(kView, view_);
    view_->setGeometry(frameRect_.ToQRect());
    view_->show();
    // Only now does view_ exist, so a zoom set earlier takes effect here, and the transparency a
    // few lines down.
    SetZoom(startZoom_);
    auto* spin = Item<platform::UpDown>(kNumberSpin);
    spin->SetRange32(0, 0);
    spin->SetPos32(0);
    SetTransparentBackground(startTransparent_);
    FillDataSetList();
    keys_ = std::make_unique<PageKeys>(*this, [this](QKeyEvent& key) { return OnKey(key); });
    view_->viewport()->installEventFilter(this);
    return true;
}

bool CGraphicPage::OnKey(QKeyEvent& key) {
    // Arrows on the number pad carry KeypadModifier. Masking it lets them step like the plain
    // arrows, while Shift+Right still fails the test below.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier && key.key() == Qt::Key_G) {
        // Type a number: the field, its text selected.
        auto* field = Item<platform::Edit>(kNumber);
        field->setFocus(Qt::ShortcutFocusReason);
        field->selectAll();
        return true;
    }
    if (modifiers != Qt::NoModifier) return false;
    static const struct {
        int key;
        viewer::Step step;
    } kKeys[] = {
        {Qt::Key_Right, viewer::Step::Next},     {Qt::Key_Down, viewer::Step::Next},
        {Qt::Key_PageDown, viewer::Step::Next},  {Qt::Key_Left, viewer::Step::Previous},
        {Qt::Key_Up, viewer::Step::Previous},    {Qt::Key_PageUp, viewer::Step::Previous},
        {Qt::Key_Home, viewer::Step::First},     {Qt::Key_End, viewer::Step::Last},
    };
    for (const auto& entry : kKeys) {
        if (entry.key != key.key()) continue;
        StepPicture(entry.step);
        return true;
    }
    return false;
}

bool CGraphicPage::eventFilter(QObject* watched, QEvent* event) {
    // The wheel steps through the pictures; with Ctrl it still zooms.
    if (event->type() == QEvent::Wheel && view_ != nullptr && watched == view_->viewport()) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // False lets the viewport handle the event itself. The true further down swallows it, even
        // when Turn gives 0, so the view does not scroll as well.
        if ((wheel->modifiers() & Qt::ControlModifier) != 0) return false;
        const int steps = wheel_.Turn(wheel->angleDelta().y());
        // The sign picks the direction and the size the count: 2 becomes two Next steps, -3 three
        // Previous steps.
        if (steps != 0) StepPicture(steps > 0 ? viewer::Step::Next : viewer::Step::Previous, steps > 0 ? steps : -steps);
        return true;
    }
    return PropertyPage::eventFilter(watched, event);
}

void CGraphicPage::StepPicture(viewer::Step step, int times) {
    if (browser_.edition() == -1) return;
    auto* spin = Item<platform::UpDown>(kNumberSpin);
    // Counting from the spin, not from the picture on display, lets steps add up while a load is
    // still pending: SetPos32 below moves it at once.
    std::int64_t number = spin->GetPos32();
    for (int i = 0; i < times; ++i) number = viewer::StepFrom(number, browser_.count(), step);
    if (number < 0) return;
    spin->SetPos32(static_cast<std::int32_t>(number));
    LoadStepped(number);
}

bool CGraphicPage::transparentBackground() const {
    if (auto* box = Item<platform::CheckBox>(kTransparent)) return box->GetCheck();
    return true;
}

// Works before the controls exist too: the value is remembered and OnInitDialog applies it.
void CGraphicPage::SetTransparentBackground(bool on) {
    startTransparent_ = on;
    if (auto* box = Item<platform::CheckBox>(kTransparent)) box->SetCheck(on);
    if (view_ != nullptr) view_->SetIndexZeroTransparent(on);
}

// Each row carries its DataSet value as item data, and ChooseDataSet and OpenAt go by that, so row
// order need not match the enum. The list is emptied first because kArchivesRebuilt fills it
// again.
void CGraphicPage::FillDataSetList() {
    auto* list = Item<platform::ComboBox>(kDataSets);
    list->ResetContent();
    for (const DataSet set : browser_.Editions())
        list->AddTranslatedString(EditionLabels[static_cast<std::size_t>(set)], static_cast<int>(set));
}

void CGraphicPage::ChooseDataSet() {
    auto* list = Item<platform::ComboBox>(kDataSets);
    const int selected = list->GetCurSel();
    if (selected < 0) return;
    // The edition's first picture replaces what the old one showed.
    if (ChooseEdition(static_cast<DataSet>(list->GetItemData(selected)))) LoadStepped(0);
}

bool CGraphicPage::ChooseEdition(DataSet set) {
    if (!browser_.ChooseEdition(set)) return false;
    auto* spin = Item<platform::UpDown>(kNumberSpin);
    // Numbers count from zero: 120 pictures give the range 0 to 119.
    spin->SetRange32(0, browser_.count() - 1);
    spin->SetPos32(0);
    SetDlgItemText(kCount, browser_.CountText());
    return true;
}

void CGraphicPage::LoadStepped(std::int64_t number) {
    // The latest request decides how a failure is told: a step made after OK but before the load
    // runs turns the message box off again.
    boxOnFailure_ = false;
    if (browser_.Step(number)) PostLoad();
}

void CGraphicPage::PostLoad() {
    // Steps faster than pictures load (a held key) never queue a backlog:
    // the load that runs takes the number asked for last.
    if (loadPosted_) return;
    // If posting fails the flag stays false, so the next request tries again.
    loadPosted_ = PostMessage(kLoadPicture);
}

void CGraphicPage::OpenAt(DataSet set, std::int32_t number) {
    auto* list = Item<platform::ComboBox>(kDataSets);
    for (int i = 0; i < list->GetCount(); ++i)
        if (list->GetItemData(i) == static_cast<int>(set)) list->SetCurSel(i);
    ChooseEdition(set);
    // Tests the edition in force, not what ChooseEdition returned, so an edition that was already
    // chosen goes on to load its picture.
    if (browser_.edition() != static_cast<int>(set)) {
        view_->Clear(platform::Translated(EditionLabels[static_cast<std::size_t>(set)]).toStdString() + ": " +
                     MessageText(ArchiveMessage::NotOpen));
        return;
    }
    SetDlgItemInt(kNumber, number);
    LoadStepped(number);
}

void CGraphicPage::OnOK() {
    if (!browser_.Ask(viewer::ParseTypedNumber(GetDlgItemText(kNumber)))) return;
    // Set only once the browser has accepted the number. If a step's load is already waiting, no
    // second one is posted, but that load will now report by message box.
    boxOnFailure_ = true;
    PostLoad();
}

void CGraphicPage::OnVScroll(int code, int, int controlId) {
    if (controlId != kNumberSpin || code != platform::kSbThumbPosition) return;
    // The position comes from the control itself; the one passed with the message is ignored.
    LoadStepped(Item<platform::UpDown>(kNumberSpin)->GetPos32());
}

void CGraphicPage::LoadCurrentPicture() {
    const bool box = boxOnFailure_;
    boxOnFailure_ = false;
    // Cleared before loading, so that a request arriving during the load or the message box posts
    // a load of its own.
    loadPosted_ = false;
    // The archives may have been reopened between posting and running, which leaves no edition
    // chosen.
    if (browser_.edition() == -1) return;
    ++loadsRun_;
    if (browser_.Load()) {
        ShowPicture();
        ShowProperties();
        return;
    }
    // Nothing stale: the view and the fields clear, the status line says why.
    view_->Clear(browser_.error());
    ShowProperties();
    // The box comes last, when the page already shows the failure behind it.
    if (box) MessageBox(browser_.error(), kApplicationName);
}

void CGraphicPage::ShowPicture() {
    if (!browser_.HasPicture()) return;
    const PictureInfo& info = browser_.current().info;
    // The record's offsets are negated: offsets of 12 and 30 give the point (-12, -30).
    view_->SetPicture(MakeViewPicture(browser_.current(), browser_.DisplayPalette(), QPoint(-info.offsetX, -info.offsetY)));
}

void CGraphicPage::ShowProperties() {
    const viewer::PictureFields fields = browser_.Fields();
    // The pairs point into fields, which must therefore stay a named local until the loop is done.
    const std::pair<int, const std::string*> texts[] = {
        {kPictureNumber, &fields.number}, {kWidth, &fields.width},         {kHeight, &fields.height},
        {kFootprint, &fields.footprint},  {kOffsetX, &fields.offsetX},     {kOffsetY, &fields.offsetY},
        {kMapNumber, &fields.mapNumber},  {kPassable, &fields.passable},   {kPalette, &fields.palette},
    };
    for (const auto& [id, text] : texts) SetDlgItemText(id, *text);
}

platform::LResult CGraphicPage::WindowProc(unsigned message, platform::WParam wParam, platform::LParam lParam) {
    switch (message) {
        case kArchivesRebuilt:
            // The archives closed: nothing read from them stays on show, and
            // choosing even the same entry again takes its count afresh.
            browser_.ArchivesReopened();
            FillDataSetList();
            view_->Clear();
            ShowProperties();
            SetDlgItemText(kCount, "");
            return 0;
        // Redraws from the picture already loaded, without another load. One with its own palette
        // does not depend on the global colours and is left alone.
        case kGlobalPaletteChanged:
            // What is shown is what "保存" writes: the new colours at once.
            if (browser_.HasPicture() && browser_.current().ownPalette.empty()) ShowPicture();
            return 0;
        case kLoadPicture:
            LoadCurrentPicture();
            return 0;
        case kLanguageChanged:
            ShowProperties();
            return 0;
        default:
            return PropertyPage::WindowProc(message, wParam, lParam);
    }
}

bool CGraphicPage::OnCommand(platform::WParam wParam, platform::LParam lParam) {
    const int id = platform::LowWord(wParam);
    const int code = platform::HighWord(wParam);
    if (id == kDataSets && code == platform::kCbnSelChange) {
        ChooseDataSet();
        return true;
    }
    if (id == kTransparent && code == platform::kBnClicked) {
        view_->SetIndexZeroTransparent(Item<platform::CheckBox>(kTransparent)->GetCheck());
        return true;
    }
    if (id == kSave && code == platform::kBnClicked) {
        SavePictures();
        return true;
    }
    return PropertyPage::OnCommand(wParam, lParam);
}

void CGraphicPage::OnSize(int cx, int cy) {
    // A page 800 wide puts the right edge at 790. The edges are stored even while view_ is null,
    // ready for OnInitDialog.
    frameRect_.right = cx - kFrameGap;
    frameRect_.bottom = cy - kFrameGap;
    if (view_ != nullptr) view_->setGeometry(frameRect_.ToQRect());
}

void CGraphicPage::SetZoom(int zoom) {
    startZoom_ = zoom;
    if (view_ != nullptr) view_->SetZoomOrFit(zoom);
}

}  // namespace kavelo::ui
