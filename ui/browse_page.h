#pragma once

#include <QImage>
#include <cstdint>
#include <functional>

#include "archive_table.h"
#include "browse_model.h"
#include "data_set.h"
#include "palette.h"
#include "picture_reader.h"
#include "platform/property_sheet.h"
#include "platform/thumbnail_grid.h"
#include "save_dlg.h"

namespace kavelo::ui {

// The thumbnail of a decoded picture in a square of size pixels: coloured
// by palette, index 0 transparent, shrunk smoothly to fit when larger and
// enlarged by whole steps when it fits more than twice.
QImage MakeThumbnail(const PictureImage& picture, const Palette& palette, int size);

// The browse page: the pictures of a DataSet as a grid of thumbnails,
// narrowed by a filter over their index fields; the selection is saved in
// the formats of the save dialog, and a double-click shows a picture on the
// picture page. The logic is the BrowseModel's; the page turns controls
// and messages into its calls.
class CBrowsePage : public platform::PropertyPage {
public:
    // openPicture shows a picture of a DataSet on the picture page.
    using OpenPicture = std::function<void(DataSet set, std::int32_t number)>;
    CBrowsePage(ArchiveTable& table, Palette& globalPalette, OpenPicture openPicture);
    ~CBrowsePage() override;

    const viewer::BrowseModel& model() const { return model_; }
    platform::ThumbnailGrid* grid() const { return grid_; }
    SaveSettings& saveSettings() { return saveSettings_; }

    // Opens on an edition, as the command line asks.
    void OpenAt(DataSet set);
    // Takes the filter box's text now.
    void ApplyFilter();
    // The save button: the save dialog, then the export of the selection.
    void SaveSelection();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    platform::LResult WindowProc(unsigned message, platform::WParam wParam, platform::LParam lParam) override;
    bool OnCommand(platform::WParam wParam, platform::LParam lParam) override;
    void OnTimer(unsigned id) override;
    void OnSize(int cx, int cy) override;

private:
    void FillDataSetList();
    void ChooseEdition(DataSet set);
    void UseThumbnailsOf(DataSet set);
    void ShowTexts();

    ArchiveTable& table_;
    Palette& globalPalette_;
    OpenPicture openPicture_;
    viewer::BrowseModel model_;
    platform::ThumbnailGrid* grid_ = nullptr;
    int gridTop_ = 0;
    SaveSettings saveSettings_;
};

}  // namespace kavelo::ui
