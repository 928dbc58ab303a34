#include "graphic_page.h"

#include <algorithm>
#include <exception>

#include "palette_files.h"
#include "page_messages.h"
#include "picture_bitmap.h"
#include "platform/controls.h"
#include "platform/up_down.h"
#include "res/dialog_templates.h"
#include "res/strings.h"

namespace kavelo::ui {

namespace {
using namespace picture_ids;
using platform::Rect;

// The frame keeps this distance from the DataSet list and from the page's
// right and bottom edges.
constexpr int kFrameGap = 10;
// Where a picture that does not fit is put, from the frame's top-left corner.
constexpr int kFitInset = 2;

int FloorHalf(int sum) { return sum >= 0 ? sum / 2 : -((-sum + 1) / 2); }
}  // namespace

CGraphicPage::CGraphicPage(ArchiveTable& table, Palette& globalPalette)
    : PropertyPage(PictureTemplate()), table_(table), globalPalette_(globalPalette) {}

CGraphicPage::~CGraphicPage() = default;

void CGraphicPage::ReadPicture(DataSet set, std::int32_t number, PictureImage& image, bool wantPalette) {
    kavelo::ReadPicture(table_, set, number, image, wantPalette);
}

bool CGraphicPage::MakePictureBitmap(const PixelView& picture, const Palette& palette, platform::Bitmap& target) {
    return ui::MakePictureBitmap(picture, palette, target);
}

bool CGraphicPage::OnInitDialog() {
    PropertyPage::OnInitDialog();
    const Rect list = ControlRect(kDataSets);
    frameRect_.left = list.right + kFrameGap;
    frameRect_.top = list.top;
    auto* spin = Item<platform::UpDown>(kNumberSpin);
    spin->SetRange32(0, 0);
    spin->SetPos32(0);
    Item<platform::CheckBox>(kTransparent)->SetCheck(true);
    FillDataSetList();
    return true;
}

void CGraphicPage::FillDataSetList() {
    auto* list = Item<platform::ComboBox>(kDataSets);
    list->ResetContent();
    for (int d = 0; d < kDataSetCount; ++d) {
        const auto set = static_cast<DataSet>(d);
        if (table_.IsOpen(set, ArchiveKind::PictureIndex) && table_.IsOpen(set, ArchiveKind::PictureData))
            list->AddString(EditionLabels[static_cast<std::size_t>(d)], d);
    }
}

void CGraphicPage::ChooseDataSet() {
    auto* list = Item<platform::ComboBox>(kDataSets);
    const int selected = list->GetCurSel();
    if (selected < 0) return;
    const int set = static_cast<int>(list->GetItemData(selected));
    if (set == currentDataSet_) return;
    currentDataSet_ = set;
    // A number asked for in another DataSet is no picture of this one: the
    // next request loads whatever it names, also the number on display.
    currentNumber_ = -1;
    auto* spin = Item<platform::UpDown>(kNumberSpin);
    spin->SetPos32(0);
    pictureCount_ = PictureCount(table_, static_cast<DataSet>(set));
    spin->SetRange32(0, pictureCount_ - 1);
    SetDlgItemInt(kCount, pictureCount_);
}

void CGraphicPage::OnOK() {
    const int number = GetDlgItemInt(kNumber);
    if (currentDataSet_ == -1 || number == currentNumber_) return;
    currentNumber_ = number;
    PostMessage(kLoadPicture);
}

void CGraphicPage::OnVScroll(int code, int, int controlId) {
    if (controlId != kNumberSpin || code != platform::kSbThumbPosition || currentDataSet_ == -1) return;
    currentNumber_ = Item<platform::UpDown>(kNumberSpin)->GetPos32();
    PostMessage(kLoadPicture);
}

void CGraphicPage::LoadCurrentPicture() {
    if (currentDataSet_ == -1) return;
    try {
        ReadPicture(static_cast<DataSet>(currentDataSet_), currentNumber_, current_, true);
        const Palette& palette = ChoosePalette(current_.ownPalette, globalPalette_);
        MakePictureBitmap(ViewOf(current_), palette, bitmap_);
        shown_.info = current_.info;
        shown_.set = currentDataSet_;
        shown_.number = currentNumber_;
        shown_.key = current_.ownPalette.empty() ? platform::kBlack : EntryColour(current_.ownPalette.front());
        ShowProperties();
        InvalidateRect(frameRect_);
    } catch (const std::exception& failure) {
        MessageBox("读取编号[" + std::to_string(currentNumber_) + "]时错误: " + failure.what(), kApplicationName);
        currentNumber_ = -1;
        shown_.set = -1;  // current_ may be partly replaced: nothing to save
    }
}

void CGraphicPage::ShowProperties() {
    const PictureInfo& info = current_.info;
    SetDlgItemInt(kPictureNumber, info.number);
    SetDlgItemInt(kWidth, info.width);
    SetDlgItemInt(kHeight, info.height);
    SetDlgItemText(kFootprint, "东" + std::to_string(info.footprintEast) + " 南" + std::to_string(info.footprintSouth));
    SetDlgItemInt(kOffsetX, info.offsetX);
    SetDlgItemInt(kOffsetY, info.offsetY);
    SetDlgItemInt(kMapNumber, info.mapNumber);
    SetDlgItemText(kPassable, info.passable != 0 ? "可穿越" : "不可穿越");
    SetDlgItemText(kPalette, current_.ownPalette.empty() ? "全局" : "局部");
}

platform::LResult CGraphicPage::WindowProc(unsigned message, platform::WParam wParam, platform::LParam lParam) {
    switch (message) {
        case kArchivesRebuilt:
            // The list shows no choice now, and none is held: the count and
            // numbers of the DataSet chosen before may not be those of the
            // archives now open, so choosing even the same entry again takes
            // them afresh. The picture on display stays until the next load.
            currentDataSet_ = -1;
            currentNumber_ = -1;
            FillDataSetList();
            return 0;
        case kLoadPicture:
            LoadCurrentPicture();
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
    if (id == kSave && code == platform::kBnClicked) {
        SavePictures();
        return true;
    }
    return PropertyPage::OnCommand(wParam, lParam);
}

void CGraphicPage::OnSize(int cx, int cy) {
    frameRect_.right = cx - kFrameGap;
    frameRect_.bottom = cy - kFrameGap;
    Invalidate();
}

void CGraphicPage::OnPaint(platform::DeviceContext& dc) {
    const Rect& frame = frameRect_;
    dc.Rectangle(frame.left, frame.top, frame.right, frame.bottom);
    const PictureInfo& info = shown_.info;
    if (info.width <= 0 || info.height <= 0 || !bitmap_.HasBitmap()) return;

    // The anchor is the frame's centre; the offsets place the picture's
    // top-left corner relative to it.
    int x = FloorHalf(frame.left + frame.right) + info.offsetX;
    int y = FloorHalf(frame.top + frame.bottom) + info.offsetY;
    // A picture that does not fit on an axis starts near the frame's edge.
    if (!(y > frame.top && y + info.height < frame.bottom - 1)) y = frame.top + kFitInset;
    if (!(x > frame.left && x + info.width < frame.right - 1)) x = frame.left + kFitInset;
    // Cut at the frame; a frame smaller than the inset shows nothing.
    const int w = std::min({info.width, frame.right - x - 1, bitmap_.Width()});
    const int h = std::min({info.height, frame.bottom - y - 1, bitmap_.Height()});
    if (w <= 0 || h <= 0) return;

    const platform::Pen solid = dc.SelectPen({platform::PenStyle::Dot, platform::kBlack});
    dc.Rectangle(x - 1, y - 1, x + w + 1, y + h + 1);
    dc.SelectPen(solid);
    if (Item<platform::CheckBox>(kTransparent)->GetCheck())
        dc.TransparentBlt(x, y, w, h, bitmap_, 0, 0, w, h, shown_.key);
    else
        dc.BitBlt(x, y, w, h, bitmap_, 0, 0);
}

}  // namespace kavelo::ui
