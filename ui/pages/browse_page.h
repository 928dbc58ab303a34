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
#include "comparison_run.h"
#include "data_set.h"
#include "palette.h"
#include "picture_reader.h"
#include "save_dlg.h"
#include "widgets/thumbnail_grid.h"

class QAction;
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
inline constexpr char kCompare[] = "compare";
inline constexpr char kCompareFolder[] = "compareFolder";
inline constexpr char kCompareSnapshot[] = "compareSnapshot";
inline constexpr char kEndComparison[] = "endComparison";
inline constexpr char kComparison[] = "comparison";
}  // namespace browse_names

// The thumbnail of a decoded picture in a square of size pixels: coloured
// by palette, index 0 transparent, shrunk smoothly to fit when larger, else
// at the grid's one scale for the size (viewer::ThumbScale) or the largest
// whole scale below it that fits. Made in the screen's pixels (ratio of
// them to a pixel of the window, which the image carries), each picture
// pixel a whole number of them.
QImage MakeThumbnail(const PictureImage& picture, const Palette& palette, int size, double ratio = 1.0);

// The browse page: the pictures of a DataSet as a grid of thumbnails,
// narrowed by a filter over their index fields; the selection is saved in
// the formats of the save dialog, and a double-click shows a picture on the
// picture page. The logic is the BrowseModel's; the page turns what the
// user does into its calls. Its tool row is open to more buttons.
//
// "对比…" compares the edition on show with another game folder or a
// snapshot, on a thread of its own: then every thumbnail of an added or
// changed picture carries a badge, a line says what was compared and what
// was found, and the filter's field "status" reads the comparison. It is
// made anew for another edition or global palette and ends with "结束对比"
// or when another folder is opened.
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
    // The name of the global palette in use, which the other folder of a
    // comparison is asked for.
    void SetPaletteNameOf(std::function<std::string()> name) { paletteName_ = std::move(name); }
    // The game folder open now: the first choice of the other side starts
    // beside it, where other installations and snapshots are kept.
    void SetGameFolderOf(std::function<std::string()> folder) { gameFolder_ = std::move(folder); }

    // Compares the edition on show (and every one chosen after it) with a
    // game folder or a snapshot file, as the menu's choices do.
    void CompareWith(const std::string& other);
    void EndComparison();
    // The folder or snapshot compared with; empty when none is.
    const std::string& comparedWith() const { return compareWith_; }
    // The finished comparison (null while none is, or while it is made).
    const viewer::ComparisonPtr& comparison() const { return comparison_; }
    bool comparing() const { return comparingNow_; }

signals:
    // A comparison finished (null: none any more).
    void comparisonChanged(viewer::ComparisonPtr comparison);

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
    // Makes the comparison with compareWith_ of the edition on show anew, on
    // a thread of its own; a comparison still being made stops.
    void Recompare();
    void StopComparing();
    // Lets go of the comparison shown: no badges, no status.
    void DropComparison();
    void TakeComparison(viewer::ComparisonOutcome outcome);
    void ShowComparison();
    void ChooseOther(bool snapshot);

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
    QPushButton* compare_;
    QAction* compareFolder_;
    QAction* compareSnapshot_;
    QAction* endComparison_;
    QLabel* comparisonLine_;
    // What the edition on show is compared with; empty: nothing.
    std::string compareWith_;
    std::function<std::string()> paletteName_;
    std::function<std::string()> gameFolder_;
    viewer::ComparisonPtr comparison_;
    std::exception_ptr compareFailure_;
    // The thread making a comparison, its stop flag and the generation of
    // the one wanted.
    std::thread comparer_;
    std::shared_ptr<std::atomic<bool>> comparerStop_;
    std::uint64_t compareGeneration_ = 0;
    bool comparingNow_ = false;
    widgets::ThumbnailGrid* grid_ = nullptr;
};

}  // namespace kavelo::ui
