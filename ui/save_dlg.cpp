#include "save_dlg.h"

#include <algorithm>

#include "platform/controls.h"
#include "platform/data_exchange.h"
#include "platform/dialogs.h"
#include "res/dialog_templates.h"

namespace kavelo::ui {

using namespace save_ids;

std::string WithFinalSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != kFolderSeparator) folder += kFolderSeparator;
    return folder;
}

namespace {
constexpr const char* kNoOtherFormat = QT_TRANSLATE_NOOP("kavelo", "(無)");
}  // namespace

std::vector<FormatChoice> FormatChoices(SaveItems items) {
    if (items == SaveItems::Pictures) return {{"PNG", ExportFormat::Png}};
    return {{"APNG", ExportFormat::Apng},
            {QT_TRANSLATE_NOOP("kavelo", "PNG (每段一幅)"), ExportFormat::Png},
            {QT_TRANSLATE_NOOP("kavelo", "精靈表 PNG+JSON"), ExportFormat::Sheet}};
}

CSaveDlg::CSaveDlg(SaveItems items) : Dialog(SaveTemplate()), items_(items) {}

CSaveDlg::~CSaveDlg() = default;

bool CSaveDlg::OnInitDialog() {
    auto* formats = Item<platform::ComboBox>(kFormat);
    formats->AddTranslatedString(kNoOtherFormat);
    for (const FormatChoice& choice : FormatChoices(items_)) formats->AddTranslatedString(choice.text);
    return Dialog::OnInitDialog();
}

void CSaveDlg::DoDataExchange(platform::DataExchange& exchange) {
    exchange.Check(kGif, gif);
    auto* formats = Item<platform::ComboBox>(kFormat);
    if (exchange.saving()) {
        format = std::max(formats->GetCurSel(), 0);
    } else {
        formats->SetCurSel(format >= 0 && format < formats->GetCount() ? format : 0);
    }
    exchange.Text(kFolder, folder);
    exchange.Text(kPrefix, prefix);
    exchange.Int(kCount, count);
    exchange.IntRange(kCount, count, kMinSaveCount, kMaxBatchCount);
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

std::optional<int> AskSaveSettings(SaveSettings& settings, SaveItems items) {
    CSaveDlg dialog(items);
    dialog.folder = settings.folder;
    dialog.prefix = settings.prefix;
    dialog.gif = settings.gif;
    dialog.format = settings.format;
    if (dialog.DoModal() != platform::kIdOk) return std::nullopt;
    settings = {dialog.folder, dialog.prefix, dialog.gif, dialog.format};
    return dialog.count;
}

ExportTarget TargetOf(const SaveSettings& settings, SaveItems items) {
    const std::vector<FormatChoice> choices = FormatChoices(items);
    if (settings.format > 0 && static_cast<std::size_t>(settings.format) <= choices.size())
        return {settings.folder, settings.prefix, choices[static_cast<std::size_t>(settings.format) - 1].format};
    // The GIF flag: GIF or BMP for pictures and animations alike.
    return {settings.folder, settings.prefix, settings.gif != 0 ? ExportFormat::Gif : ExportFormat::Bmp};
}

}  // namespace kavelo::ui
