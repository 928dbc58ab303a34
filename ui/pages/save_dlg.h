#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QDialog>

#include "batch.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kavelo::ui {

// What the save dialog of a viewer page last confirmed; kept by the page,
// in memory only.
struct SaveSettings {
    std::string folder;
    std::string prefix;
    int gif = 0;
    int format = 0;  // entry of the "或保存為" list; 0: the GIF flag decides
};

// Which page asks: the "或保存為" list offers the formats of its items.
enum class SaveItems { Pictures, Animations };

// Object names of the save dialog's controls.
namespace save_names {
inline constexpr char kChooseFolder[] = "chooseFolder";
inline constexpr char kFolder[] = "folder";
inline constexpr char kPrefix[] = "prefix";
inline constexpr char kCount[] = "count";
inline constexpr char kGif[] = "gif";
inline constexpr char kFormat[] = "format";  // the newer formats, beside the check box
inline constexpr char kSave[] = "save";
inline constexpr char kCancel[] = "cancel";
}  // namespace save_names

// The save dialog of the pages: where to write, under which file-name
// prefix, how many items from the one on display, and whether as GIF. The
// page copies its save settings in before showing it and takes them back
// after "保存".
class CSaveDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSaveDlg(SaveItems items = SaveItems::Pictures, QWidget* parent = nullptr);
    ~CSaveDlg() override;

    // Shows the dialog modally (through the replaceable dialogs, so that
    // tests answer it); true when the user confirmed.
    bool Run();

    std::string folder;  // ends with the separator once confirmed, unless empty
    std::string prefix;  // "KV" once confirmed, when left empty
    int count = 1;       // never remembered: every dialog starts with 1
    int gif = 0;
    int format = 0;      // 0: as the GIF flag says; else an entry of FormatChoices

    // The browse page: the selection says how many pictures are written, so
    // the row that asks for a count tells it instead.
    void ShowSelectedCount(std::int32_t selected);

    // "保存": takes what the boxes hold when the count is valid; else says
    // why and stays open.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The members into the boxes.
    void ShowValues();
    // The count, or a message saying why it is none.
    bool TakeCount();
    void ChooseFolder();

    SaveItems items_;
    QPushButton* chooseFolder_;
    QLineEdit* folder_;
    QLineEdit* prefix_;
    QLineEdit* count_;
    QLabel* countBefore_;
    QLabel* countAfter_;
    QCheckBox* gif_;
    QComboBox* format_;
};

// The entries of the "或保存為" list after its first, "(無)": what each
// writes instead of what the GIF flag chooses.
struct FormatChoice {
    const char* text;
    ExportFormat format;
};
std::vector<FormatChoice> FormatChoices(SaveItems items);

// Items a save dialog accepts at once: kMinSaveCount to kMaxBatchCount.
inline constexpr int kMinSaveCount = 1;
// What ends a folder in the names of written files on this platform.
inline constexpr char kFolderSeparator = '/';

// Runs the save dialog on a page's settings. When the user confirms, the
// settings take what the dialog holds and the count is returned.
std::optional<int> AskSaveSettings(SaveSettings& settings, SaveItems items = SaveItems::Pictures);

// Where and how a batch writes, from confirmed settings.
ExportTarget TargetOf(const SaveSettings& settings, SaveItems items = SaveItems::Pictures);

// The folder as the names of written files take it: empty, or ending with
// the separator.
std::string WithFinalSeparator(std::string folder);

}  // namespace kavelo::ui
