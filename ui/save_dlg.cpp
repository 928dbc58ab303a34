#include "save_dlg.h"

#include "platform/data_exchange.h"
#include "platform/dialogs.h"
#include "res/dialog_templates.h"

namespace kavelo::ui {

using namespace save_ids;

std::string WithFinalSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != kFolderSeparator) folder += kFolderSeparator;
    return folder;
}

CSaveDlg::CSaveDlg() : Dialog(SaveTemplate()) {}

CSaveDlg::~CSaveDlg() = default;

void CSaveDlg::DoDataExchange(platform::DataExchange& exchange) {
    exchange.Check(kGif, gif);
    exchange.Text(kFolder, folder);
    exchange.Text(kPrefix, prefix);
    exchange.Int(kCount, count);
    exchange.IntRange(kCount, count, kMinSaveCount, kMaxSaveCount);
    // Only what the user confirms is completed; the boxes keep what was typed.
    if (exchange.saving()) {
        if (prefix.empty()) prefix = kDefaultPrefix;
        folder = WithFinalSeparator(folder);
    }
}

bool CSaveDlg::OnCommand(platform::WParam wParam, platform::LParam lParam) {
    if (platform::LowWord(wParam) == kChooseFolder && platform::HighWord(wParam) == platform::kBnClicked) {
        ChooseFolder();
        return true;
    }
    return Dialog::OnCommand(wParam, lParam);
}

// "保存到...": the file dialog proposes folder + prefix as the file name, and
// the folder of whatever is picked or typed becomes the folder. Nothing is
// opened or created.
void CSaveDlg::ChooseFolder() {
    // A count the exchange refuses is told but does not stop the chooser.
    UpdateData(true);
    folder = WithFinalSeparator(folder);
    const auto chosen = platform::CurrentDialogs().ChooseFile(nullptr, folder + prefix);
    if (chosen) {
        const std::size_t separator = chosen->rfind(kFolderSeparator);
        if (separator == std::string::npos)
            folder = *chosen;
        else  // the root keeps its separator
            folder = chosen->substr(0, separator == 0 ? 1 : separator);
    }
    UpdateData(false);
}

std::optional<int> AskSaveSettings(SaveSettings& settings) {
    CSaveDlg dialog;
    dialog.folder = settings.folder;
    dialog.prefix = settings.prefix;
    dialog.gif = settings.gif;
    if (dialog.DoModal() != platform::kIdOk) return std::nullopt;
    settings = {dialog.folder, dialog.prefix, dialog.gif};
    return dialog.count;
}

ExportTarget TargetOf(const SaveSettings& settings) {
    return {settings.folder, settings.prefix, settings.gif != 0};
}

}  // namespace kavelo::ui
