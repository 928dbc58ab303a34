#pragma once

#include <optional>
#include <string>
#include <vector>

#include "batch.h"
#include "platform/dialog.h"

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

// The save dialog of both viewer pages: where to write, under which
// file-name prefix, how many items from the one on display, and whether as
// GIF. The page copies its save settings in before showing it and takes
// them back after "保存".
class CSaveDlg : public platform::Dialog {
public:
    explicit CSaveDlg(SaveItems items = SaveItems::Pictures);
    ~CSaveDlg() override;

    std::string folder;  // ends with the separator once confirmed, unless empty
    std::string prefix;  // "KV" once confirmed, when left empty
    int count = 1;       // never remembered: every dialog starts with 1
    int gif = 0;
    int format = 0;      // 0: as the GIF flag says; else an entry of FormatChoices

protected:
    bool OnInitDialog() override;
    void DoDataExchange(platform::DataExchange& exchange) override;
    bool OnCommand(platform::WParam wParam, platform::LParam lParam) override;

private:
    void ChooseFolder();
    SaveItems items_;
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
