#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "archive_table.h"
#include "batch_runner.h"
#include "importer.h"
#include "installation.h"
#include "browse_model.h"
#include "data_set.h"
#include "palette.h"
#include "picture_reader.h"
#include "save_dlg.h"
#include "widgets/thumbnail_grid.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kavelo::ui {

// Object names of the browse page's controls.
namespace browse_names {
inline constexpr char kDataSets[] = "editions";
inline constexpr char kFilter[] = "filter";
inline constexpr char kFilterError[] = "filterError";
inline constexpr char kCount[] = "count";
inline constexpr char kSelection[] = "selection";
inline constexpr char kSaveNote[] = "saveNote";
inline constexpr char kSave[] = "save";
inline constexpr char kGrid[] = "grid";
inline constexpr char kImport[] = "import";
}  // namespace browse_names

// The thumbnail of a decoded picture in a square of size pixels: coloured
// by palette, index 0 transparent, shrunk smoothly to fit when larger, else
// at the grid's one scale for the size (viewer::ThumbScale) or the largest
// whole scale below it that fits.
QImage MakeThumbnail(const PictureImage& picture, const Palette& palette, int size);

// The browse page: the pictures of a DataSet as a grid of thumbnails,
// narrowed by a filter over their index fields; the selection is saved in
// the formats of the save dialog, and a double-click shows a picture on the
// picture page. The logic is the BrowseModel's; the page turns what the
// user does into its calls. Its tool row is open to more buttons.
class CBrowsePage : public QWidget {
    Q_OBJECT
public:
    // openPicture shows a picture of a DataSet on the picture page.
    using OpenPicture = std::function<void(DataSet set, std::int32_t number)>;
    // Batches run on batches, which the other pages share.
    CBrowsePage(Palette& globalPalette, BatchRunner& batches, OpenPicture openPicture);
    ~CBrowsePage() override;

    const viewer::BrowseModel& model() const { return model_; }
    widgets::ThumbnailGrid* grid() const { return grid_; }
    SaveSettings& saveSettings() { return saveSettings_; }

    // Opens on an edition, as the command line asks.
    void OpenAt(DataSet set);
    // Shows again what an earlier run showed, as far as it still exists:
    // the edition when it is open, the filter when it is one, the selected
    // pictures the list shows, the list from the item first in view.
    void Restore(DataSet set, const std::string& filter, std::int32_t firstVisible,
                 const std::vector<std::int32_t>& selected);
    // Takes the filter box's text now.
    void ApplyFilter();
    // The save button: the save dialog, then the export of the selection.
    void SaveSelection();
    // The export of the selection as settings say, without the dialog: on
    // the batch runner's thread, with a thread per core, unless a batch
    // runs already.
    void ExportSelection(const SaveSettings& settings);

    // Where "导入文件夹…" writes; none leaves it disabled.
    void SetImporter(Importer* importer);
    // "导入文件夹…": the PNG and BMP files of a folder, named as the save
    // button names them, checked against the edition on show (on the batch
    // runner's thread, with the progress window), then, once confirmed,
    // written into the installation.
    void ImportFolder();
    // The import of a folder chosen already.
    void ImportFolder(const std::string& folder);

    // The row of controls above the grid, where a page action's button goes.
    QHBoxLayout* toolRow() const { return toolRow_; }

    // The archives were opened anew: nothing read from them stays on show.
    // The thumbnail workers hold the old ones until they have stopped.
    void ArchivesReopened(viewer::InstallationPtr archives);
    // Another global palette: the thumbnails are made anew in it.
    void GlobalPaletteChanged();

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Retranslate();
    void FillDataSetList();
    void ChooseEdition(DataSet set);
    void UseThumbnailsOf(DataSet set);
    void ShowTexts();
    void Tell(const std::string& text);
    void ShowSaveNote(const std::string& text, const std::string& folder);
    void ColourFilterError();
    void UpdateImport();
    // Checks the files against the edition, then asks whether to write.
    void CheckImport(DataSet set, std::vector<ImportSource> sources, bool nearest);
    void ConfirmImport(DataSet set, ImportPlan plan);
    // Makes the listing the model waits for, if any, on a thread of its
    // own; a listing still being made for an older filter stops.
    void StartListing();
    void StopListing();

    viewer::InstallationPtr archives_ = viewer::NoInstallation();
    Palette& globalPalette_;
    BatchRunner& batches_;
    OpenPicture openPicture_;
    viewer::BrowseModel model_;
    SaveSettings saveSettings_;
    Importer* importer_ = nullptr;
    // Typing in the filter box filters after a pause; Enter at once.
    QTimer filterPause_;
    // The thread making a listing over data headers, and its stop flag.
    std::thread lister_;
    std::shared_ptr<std::atomic<bool>> listerStop_;

    QComboBox* dataSets_;
    QLabel* filterLabel_;
    QLineEdit* filter_;
    QLabel* filterError_;
    QPushButton* save_;
    QPushButton* import_;
    QLabel* countLabel_;
    QLabel* count_;
    QLabel* selection_;
    // What the last save wrote, with a link that opens its folder.
    QLabel* saveNote_;
    std::string savedFolder_;
    QHBoxLayout* toolRow_;
    widgets::ThumbnailGrid* grid_ = nullptr;
};

}  // namespace kavelo::ui
