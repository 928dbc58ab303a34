#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "archive_table.h"
#include "batch_runner.h"
#include "importer.h"
#include "installation.h"
#include "data_set.h"
#include "page_keys.h"
#include "palette.h"
#include "comparison_run.h"
#include "picture_blink.h"
#include "picture_browser.h"
#include "save_dlg.h"
#include "stepping.h"
#include "widgets/picture_view.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kavelo::widgets {
class NumberSpin;
}

namespace kavelo::ui {

// Object names of the picture page's controls.
namespace picture_names {
inline constexpr char kDataSets[] = "editions";
inline constexpr char kNumber[] = "number";
inline constexpr char kOk[] = "ok";
inline constexpr char kTransparent[] = "transparent";
inline constexpr char kSave[] = "save";
inline constexpr char kCount[] = "count";
inline constexpr char kPictureNumber[] = "pictureNumber";
inline constexpr char kWidth[] = "width";
inline constexpr char kHeight[] = "height";
inline constexpr char kFootprint[] = "footprint";
inline constexpr char kOffsetX[] = "offsetX";
inline constexpr char kOffsetY[] = "offsetY";
inline constexpr char kMapNumber[] = "mapNumber";
inline constexpr char kPassable[] = "passable";
inline constexpr char kPalette[] = "palette";
inline constexpr char kView[] = "view";
inline constexpr char kReplace[] = "replace";
}  // namespace picture_names

// The picture page: choose a DataSet, step through its pictures by physical
// number and see each in a picture view beside the controls, with the
// fields of its index record. The logic is the PictureBrowser's; the page
// turns what the user does into its calls.
class CGraphicPage : public QWidget {
    Q_OBJECT
public:
    // Batches run on batches, which the other pages share.
    CGraphicPage(Palette& globalPalette, BatchRunner& batches);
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

    widgets::PictureView* view() const { return view_; }

    // The save button: the save dialog, then the export of the picture on
    // display and those after it.
    void SavePictures();

    // Opens on a picture, as the command line asks: chooses the edition and
    // loads the number, telling a failure in the status line only.
    void OpenAt(DataSet set, std::int32_t number);
    // Shows again what an earlier run showed, as far as it still exists:
    // an edition no longer open keeps the one on show, a number beyond the
    // count its first picture; nothing is said.
    void Restore(DataSet set, std::int32_t number);

    // The view's zoom (0 fits).
    void SetZoom(int zoom);

    // A step of the keys or the wheel: the number shown in the number
    // field at once, one load for however many steps came before it ran.
    void StepPicture(viewer::Step step, int times = 1);
    // Loads run since the page was made (a held key runs few).
    int loadsRun() const { return loadsRun_; }
    // The transparent-background check box, as the user sets it.
    bool transparentBackground() const;
    void SetTransparentBackground(bool on);

    // Where "替换图片…" writes; none leaves it disabled.
    void SetImporter(Importer* importer);
    // "替换图片…": a PNG or BMP file chosen, checked against the picture on
    // show and seen beside it, then written into the installation; the
    // page then shows the picture as it reads from there.
    void ReplacePicture();

    // "確定" and Enter: loads the number typed.
    void LoadTyped();

    // The archives were opened anew: nothing read from them stays on show,
    // and the editions on offer are listed again.
    void ArchivesReopened(viewer::InstallationPtr archives);
    // Another global palette: what is on display recolours.
    void GlobalPaletteChanged();

    // The browse page's comparison (null: none). While it covers the
    // edition on show, B shows the old and the new version of a picture
    // changed in its pixels or palette in turn, its differing pixels
    // marked; the status line says which is shown, or why there is none.
    void SetComparison(viewer::ComparisonPtr comparison);
    // The blink key: the other version. False when no comparison covers
    // the picture on show.
    bool ToggleVersion();
    viewer::BlinkKind blinkKind() const { return blink_; }
    bool showingOld() const { return showingOld_; }

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Retranslate();
    void FitNote();
    void FillDataSetList();
    void ChooseDataSet(int index);
    bool ChooseEdition(DataSet set);
    void LoadStepped(std::int64_t number);
    void LoadCurrentPicture();
    void ShowPicture();
    // Finds what the comparison says of the picture on show and, for a
    // changed look, reads its old version and the pixels that differ.
    void PrepareBlink();
    // Shows the version asked for, with the marks and the note.
    void ShowVersion();
    void ShowProperties();
    bool OnKey(QKeyEvent& key);
    void PostLoad();
    void Tell(const std::string& text);
    void UpdateReplace();

    viewer::InstallationPtr archives_ = viewer::NoInstallation();
    Palette& globalPalette_;
    BatchRunner& batches_;
    viewer::PictureBrowser browser_;
    std::unique_ptr<PageKeys> keys_;
    viewer::WheelSteps wheel_;
    // A load is posted and has not run yet: further steps only move the
    // number it will load.
    bool loadPosted_ = false;
    int loadsRun_ = 0;
    SaveSettings saveSettings_;
    Importer* importer_ = nullptr;
    // Where the last replacing file was chosen.
    std::string replaceFolder_;
    // The comparison, and what it makes of the picture on show: both
    // versions ready to show, the area both cover, the differing pixels.
    viewer::ComparisonPtr comparison_;
    viewer::BlinkKind blink_ = viewer::BlinkKind::None;
    bool showingOld_ = false;
    std::shared_ptr<const widgets::ViewPicture> newVersion_;
    std::shared_ptr<const widgets::ViewPicture> oldVersion_;
    QRect versionsExtent_;
    QImage differing_;
    QPoint differingAt_;
    std::int64_t differingCount_ = 0;

    QComboBox* dataSets_;
    QLabel* numberLabel_;
    widgets::NumberSpin* number_;
    QPushButton* ok_;
    QCheckBox* transparent_;
    QPushButton* save_;
    QPushButton* replace_;
    QAction* replaceAction_;
    struct Field {
        const char* name;
        const char* label;
        QLabel* labelWidget;
        QLineEdit* box;
    };
    std::vector<Field> fields_;
    QLabel* note_;
    widgets::PictureView* view_;
};

}  // namespace kavelo::ui
