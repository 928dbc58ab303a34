#pragma once

#include <cstdint>
#include <string>

#include "archive_table.h"
#include "data_set.h"
#include "palette.h"
#include "picture_reader.h"
#include "pixel_view.h"
#include "platform/bitmap.h"
#include "platform/property_sheet.h"
#include "save_dlg.h"

namespace kavelo::ui {

// The picture page: choose a DataSet, step through its pictures by physical
// number and see each drawn in a frame beside the controls, with the fields
// of its index record.
class CGraphicPage : public platform::PropertyPage {
public:
    CGraphicPage(ArchiveTable& table, Palette& globalPalette);
    ~CGraphicPage() override;

    // What the save dialog reads. currentDataSet is -1 until a DataSet is
    // chosen (again after the archives are opened anew); currentNumber is -1
    // until a picture of it is asked for and after a failed load.
    int currentDataSet() const { return currentDataSet_; }
    int currentNumber() const { return currentNumber_; }
    int pictureCount() const { return pictureCount_; }
    const PictureImage& current() const { return current_; }
    const Palette& globalPalette() const { return globalPalette_; }
    SaveSettings& saveSettings() { return saveSettings_; }

    // The picture on display and where it is drawn.
    const platform::Bitmap& bitmap() const { return bitmap_; }
    const platform::Rect& frameRect() const { return frameRect_; }

    // The picture reader and bitmap maker, also for the animation page.
    void ReadPicture(DataSet set, std::int32_t number, PictureImage& image, bool wantPalette);
    bool MakePictureBitmap(const PixelView& picture, const Palette& palette, platform::Bitmap& target);

    // The save button: the save dialog, then the export of the picture on
    // display and those after it.
    void SavePictures();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    platform::LResult WindowProc(unsigned message, platform::WParam wParam, platform::LParam lParam) override;
    bool OnCommand(platform::WParam wParam, platform::LParam lParam) override;
    void OnVScroll(int code, int position, int controlId) override;
    void OnSize(int cx, int cy) override;
    void OnPaint(platform::DeviceContext& dc) override;

private:
    // The record and colour key of the picture the bitmap shows.
    struct Shown {
        PictureInfo info{};
        platform::ColorRef key = 0;
        // Where current_ was read from; set -1 while it holds no picture.
        int set = -1;
        int number = -1;
    };

    void FillDataSetList();
    void ChooseDataSet();
    void LoadCurrentPicture();
    void ShowProperties();

    ArchiveTable& table_;
    Palette& globalPalette_;
    int currentDataSet_ = -1;
    int currentNumber_ = -1;
    int pictureCount_ = 0;
    PictureImage current_;
    platform::Bitmap bitmap_;
    Shown shown_;
    platform::Rect frameRect_;
    SaveSettings saveSettings_;
};

}  // namespace kavelo::ui
