#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "archive_table.h"
#include "catalogue.h"
#include "palette.h"
#include "platform/property_sheet.h"

namespace kavelo::ui {

// The settings page: the game folder, the global palette and the HintLog.
// It is the only writer of the archive table and the global palette. The
// settings file is read when the page is made and written when it goes.
class CConfigPage : public platform::PropertyPage {
public:
    CConfigPage(ArchiveTable& table, Palette& globalPalette,
                const std::filesystem::path& settingsFile = kSettingsFileName);
    ~CConfigPage() override;

    // The folder whose archives are open (normalised), as opposed to the
    // text in the folder box.
    const GameFolder& gameFolder() const { return game_; }

    // Uses folder for this run, as if chosen and applied, before the window
    // is made. The settings file keeps the folder it named unless another
    // folder is applied during the run.
    void UseFolderForThisRun(const std::string& folder);

    // Puts folder into the folder box and applies it, as "選取" then "應用"
    // do; a dropped folder comes here.
    void ApplyFolder(const std::string& folder);
    // Whether any edition's archives are open.
    bool AnyEditionOpen() const;

    // The game folders used recently, the newest first; offered in a list
    // whose choice applies the folder.
    const std::vector<std::string>& recentFolders() const { return recent_; }
    void SetRecentFolders(std::vector<std::string> folders);

    // The global palette chosen in the list, by its name; choosing one that
    // is not listed changes nothing.
    std::string paletteName() const;
    void ChoosePaletteNamed(const std::string& name);

protected:
    void DoDataExchange(platform::DataExchange& exchange) override;
    bool OnInitDialog() override;
    // "應用": resolves the typed folder when it differs from the folder in use.
    void OnOK() override;
    bool OnCommand(platform::WParam wParam, platform::LParam lParam) override;

private:
    void Resolve();
    void ShowHints();
    void ChooseFolder();
    void ChoosePalette();
    void NotifySheet();
    void ShowRecentFolders();
    void ChooseRecentFolder();

    // The window's language: offered below the palettes, applied at once
    // and remembered for the next run.
    void FillLanguages();
    void ChooseLanguage();

    ArchiveTable& table_;
    Palette& globalPalette_;
    GameFolder game_;
    // The folder box's text as last exchanged: typed, perhaps never applied.
    std::string folderText_;
    std::filesystem::path settingsFile_;
    // The folder of the command line and the one the settings file named.
    std::optional<std::string> runFolder_;
    std::string savedFolder_;
    std::vector<std::string> recent_;
};

}  // namespace kavelo::ui
