#include "config_page.h"

#include <system_error>

#include "i18n/window_language.h"
#include "page_messages.h"
#include "palette_files.h"
#include "platform/controls.h"
#include "platform/data_exchange.h"
#include "platform/dialogs.h"
#include "recent_folders.h"
#include "res/dialog_templates.h"

namespace kavelo::ui {

namespace {
using namespace settings_ids;

// The settings file stays where it was when the program started, whatever
// the current directory becomes.
std::filesystem::path Anchored(const std::filesystem::path& file) {
    std::error_code error;
    auto absolute = std::filesystem::absolute(file, error);
    return error ? file : absolute;
}
}  // namespace

CConfigPage::CConfigPage(ArchiveTable& table, Palette& globalPalette, const std::filesystem::path& settingsFile)
    : PropertyPage(SettingsTemplate()),
      table_(table),
      globalPalette_(globalPalette),
      game_(table),
      settingsFile_(Anchored(settingsFile)) {
    game_.ReadSettings(settingsFile_);
    folderText_ = game_.folder();
}

CConfigPage::~CConfigPage() {
    // The folder in use, never a text that was typed and not applied; a
    // folder given for this run only is not remembered.
    if (runFolder_ && game_.folder() == *runFolder_) game_.set_folder(savedFolder_);
    // The file in the user's configuration folder may be the first there.
    std::error_code error;
    std::filesystem::create_directories(settingsFile_.parent_path(), error);
    game_.WriteSettings(settingsFile_);
}

void CConfigPage::UseFolderForThisRun(const std::string& folder) {
    savedFolder_ = game_.folder();
    runFolder_ = NormaliseFolder(folder);
    game_.set_folder(*runFolder_);
    folderText_ = *runFolder_;
}

void CConfigPage::DoDataExchange(platform::DataExchange& exchange) {
    exchange.Text(kFolder, folderText_);
}

bool CConfigPage::OnInitDialog() {
    PropertyPage::OnInitDialog();
    FillLanguages();
    game_.BuildPatternList();
    table_.Reset(static_cast<std::uint32_t>(game_.patterns().size()));
    Resolve();
    return true;
}

void CConfigPage::OnOK() {
    UpdateData(true);
    // Compared with the folder in use, not with the last exchanged text:
    // leaving the page and coming back must not make a new folder look
    // applied. The same folder with or without its trailing separator is
    // the same folder.
    const std::string typed = NormaliseFolder(folderText_);
    if (typed == game_.folder()) return;
    game_.set_folder(typed);
    Resolve();
}

void CConfigPage::Resolve() {
    if (platform::Dialog* sheet = ParentDialog()) sheet->SendMessage(kArchivesClosing);
    game_.OpenArchives();
    // Only folders that hold a game are worth offering again.
    if (AnyEditionOpen()) {
        recent_ = viewer::WithRecentFolder(recent_, game_.folder());
        ShowRecentFolders();
    }
    auto* palettes = Item<platform::ComboBox>(kPalettes);
    palettes->ResetContent();
    const std::vector<std::string> names = ListPalettes(game_, globalPalette_);
    for (const std::string& name : names) palettes->AddString(name);
    if (!names.empty()) palettes->SetCurSel(0);
    ShowHints();
    NotifySheet();
}

bool CConfigPage::AnyEditionOpen() const {
    for (int d = 0; d < kDataSetCount; ++d) {
        const auto set = static_cast<DataSet>(d);
        if (table_.count() >= 4u * static_cast<unsigned>(d + 1) && table_.IsOpen(set, ArchiveKind::PictureIndex) &&
            table_.IsOpen(set, ArchiveKind::PictureData))
            return true;
    }
    return false;
}

void CConfigPage::ApplyFolder(const std::string& folder) {
    if (!HasWindow()) return;
    SetDlgItemText(kFolder, NormaliseFolder(folder));
    OnOK();
}

void CConfigPage::SetRecentFolders(std::vector<std::string> folders) {
    recent_ = viewer::WithRecentFolder(std::move(folders), "");
    // The folder in use heads the list when it holds a game.
    if (HasWindow() && AnyEditionOpen()) recent_ = viewer::WithRecentFolder(recent_, game_.folder());
    ShowRecentFolders();
}

void CConfigPage::ShowRecentFolders() {
    auto* list = Item<platform::ComboBox>(kRecentFolders);
    if (list == nullptr) return;
    list->ResetContent();
    for (const std::string& folder : recent_) list->AddString(folder);
    list->SetCurSel(-1);
}

void CConfigPage::ChooseRecentFolder() {
    auto* list = Item<platform::ComboBox>(kRecentFolders);
    const int selected = list->GetCurSel();
    if (selected < 0) return;
    ApplyFolder(list->GetLBText(selected));
}

std::string CConfigPage::paletteName() const {
    auto* palettes = Item<platform::ComboBox>(kPalettes);
    if (palettes == nullptr || palettes->GetCurSel() < 0) return {};
    return palettes->GetLBText(palettes->GetCurSel());
}

void CConfigPage::ChoosePaletteNamed(const std::string& name) {
    auto* palettes = Item<platform::ComboBox>(kPalettes);
    if (palettes == nullptr) return;
    for (int i = 0; i < palettes->GetCount(); ++i) {
        if (palettes->GetLBText(i) != name) continue;
        if (palettes->GetCurSel() == i) return;
        palettes->SetCurSel(i);
        ChoosePalette();
        return;
    }
}

void CConfigPage::NotifySheet() {
    if (platform::Dialog* sheet = ParentDialog()) sheet->PostMessage(kArchivesRebuilt);
}

void CConfigPage::ShowHints() {
    auto* hints = Item<platform::ListBox>(kHints);
    hints->ResetContent();
    for (const std::string& line : game_.hints().lines()) hints->AddString(line);
}

void CConfigPage::ChooseFolder() {
    // Starts in the folder of the setting; a chosen folder goes into the box
    // with its trailing separator and takes effect only when applied.
    std::string start = NormaliseFolder(folderText_);
    std::error_code error;
    if (start.empty()) start = std::filesystem::current_path(error).string();
    const auto chosen = platform::CurrentDialogs().ChooseFolder(this, start);
    if (chosen) SetDlgItemText(kFolder, NormaliseFolder(*chosen));
}

void CConfigPage::ChoosePalette() {
    auto* palettes = Item<platform::ComboBox>(kPalettes);
    const int selected = palettes->GetCurSel();
    if (selected < 0) return;
    const bool loaded = LoadPalette(game_, palettes->GetLBText(selected), globalPalette_);
    ShowHints();
    // The viewer pages recolour what they show at once.
    if (loaded)
        if (platform::Dialog* sheet = ParentDialog()) sheet->PostMessage(kGlobalPaletteChanged);
}

// The language choice. Each language is named in its own language.
void CConfigPage::FillLanguages() {
    auto* languages = Item<platform::ComboBox>(kLanguage);
    languages->ResetContent();
    languages->AddString("中文", static_cast<std::intptr_t>(Language::Chinese));
    languages->AddString("English", static_cast<std::intptr_t>(Language::English));
    languages->SetCurSel(WindowLanguage() == Language::English ? 1 : 0);
}

void CConfigPage::ChooseLanguage() {
    auto* languages = Item<platform::ComboBox>(kLanguage);
    const int selected = languages->GetCurSel();
    if (selected < 0) return;
    const auto language = static_cast<Language>(languages->GetItemData(selected));
    SaveWindowLanguage(language);
    if (language != WindowLanguage()) SetWindowLanguage(language);
}

bool CConfigPage::OnCommand(platform::WParam wParam, platform::LParam lParam) {
    const int id = platform::LowWord(wParam);
    const int code = platform::HighWord(wParam);
    if (id == kLanguage && code == platform::kCbnSelChange) {
        ChooseLanguage();
        return true;
    }
    if (id == kChooseFolder && code == platform::kBnClicked) {
        ChooseFolder();
        return true;
    }
    if (id == kPalettes && code == platform::kCbnSelChange) {
        ChoosePalette();
        return true;
    }
    if (id == kRecentFolders && code == platform::kCbnSelChange) {
        ChooseRecentFolder();
        return true;
    }
    return PropertyPage::OnCommand(wParam, lParam);
}

}  // namespace kavelo::ui
