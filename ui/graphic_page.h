#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "archive_table.h"
#include "data_set.h"
#include "palette.h"
#include "picture_browser.h"
#include "platform/picture_view.h"
#include "platform/property_sheet.h"
#include "page_keys.h"
#include "save_dlg.h"
#include "stepping.h"

namespace kavelo::ui {

// The picture page: choose a DataSet, step through its pictures by physical
// number and see each in a picture view beside the controls, with the
// fields of its index record. The logic is the PictureBrowser's; the page
// turns controls and messages into its calls.
class CGraphicPage : public platform::PropertyPage {
public:
    CGraphicPage(ArchiveTable& table, Palette& globalPalette);
    ~CGraphicPage() override;

    // What the save dialog reads. currentDataSet is -1 until a DataSet is
    // chosen (again after the archives are opened anew); currentNumber is -1
    // until a picture of it is asked for and after a failed load.
    int currentDataSet() const { return browser_.edition(); }
    std::int64_t currentNumber() const { return browser_.asked(); }
    int pictureCount() const { return browser_.count(); }
    const PictureImage& current() const { return browser_.current(); }
    const Palette& globalPalette() const { return globalPalette_; }
    SaveSettings& saveSettings() { return saveSettings_; }
    const viewer::PictureBrowser& browser() const { return browser_; }

    // The view and the area it takes.
    platform::PictureView* view() const { return view_; }
    const platform::Rect& frameRect() const { return frameRect_; }

    // The save button: the save dialog, then the export of the picture on
    // display and those after it.
    void SavePictures();

    // Opens on a picture, as the command line asks: chooses the edition and
    // loads the number, telling a failure in the status line only.
    void OpenAt(DataSet set, std::int32_t number);

    // The view's zoom (0 fits), also before the page has a window.
    void SetZoom(int zoom);

    // A step of the keys or the wheel: the number shown in the number
    // field at once, one load for however many steps came before it ran.
    void StepPicture(viewer::Step step, int times = 1);
    // Loads run since the page was made (a held key runs few).
    int loadsRun() const { return loadsRun_; }
    // The transparent-background check box, as the user sets it.
    bool transparentBackground() const;
    void SetTransparentBackground(bool on);

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    platform::LResult WindowProc(unsigned message, platform::WParam wParam, platform::LParam lParam) override;
    bool OnCommand(platform::WParam wParam, platform::LParam lParam) override;
    void OnVScroll(int code, int position, int controlId) override;
    void OnSize(int cx, int cy) override;

private:
    void FillDataSetList();
    void ChooseDataSet();
    bool ChooseEdition(DataSet set);
    void LoadStepped(std::int64_t number);
    void LoadCurrentPicture();
    void ShowPicture();
    void ShowProperties();

    bool OnKey(QKeyEvent& key);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void PostLoad();

    ArchiveTable& table_;
    Palette& globalPalette_;
    viewer::PictureBrowser browser_;
    std::unique_ptr<PageKeys> keys_;
    viewer::WheelSteps wheel_;
    // A load is posted and has not run yet: further steps only move the
    // number it will load.
    bool loadPosted_ = false;
    int loadsRun_ = 0;
    platform::PictureView* view_ = nullptr;
    int startZoom_ = 1;
    bool startTransparent_ = true;
    // The load asked for by "確定" tells a failure in a message box too;
    // steps of the arrows only in the status line, so they never block.
    bool boxOnFailure_ = false;
    platform::Rect frameRect_;
    SaveSettings saveSettings_;
};

}  // namespace kavelo::ui
