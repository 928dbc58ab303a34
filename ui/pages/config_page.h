#pragma once

#include <QWidget>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "archive_table.h"
#include "catalogue.h"
#include "installation.h"
#include "palette.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kavelo::ui {

// Object names of the settings page's controls, for tests and style sheets.
namespace settings_names {
inline constexpr char kFolder[] = "folder";
inline constexpr char kChooseFolder[] = "chooseFolder";
inline constexpr char kApply[] = "apply";
inline constexpr char kPalettes[] = "palettes";
inline constexpr char kHints[] = "hints";
inline constexpr char kRecentFolders[] = "recentFolders";
inline constexpr char kLanguage[] = "language";
}  // namespace settings_names

// The settings page: the game folder, the global palette and the HintLog.
// It alone opens the archives, each time as a new Installation that the
// readers share, and it is the only writer of the global palette. The
// settings file is read when the page is made and written when it goes.
class CConfigPage : public QWidget {
    Q_OBJECT
public:
    explicit CConfigPage(Palette& globalPalette,
                const std::filesystem::path& settingsFile = kSettingsFileName);
    ~CConfigPage() override;

    // The tab's caption as written in the code.
    static const char* Caption();

    // Opens the archives of the folder in use: the window calls it once,
    // when everything that listens to the page is connected.
    void Start();

    // The folder whose archives are open (normalised), as opposed to the
    // text in the folder box.
    const GameFolder& gameFolder() const { return game_; }

    // Uses folder for this run, as if chosen and applied, before Start. The
    // settings file keeps the folder it named unless another folder is
    // applied during the run.
    void UseFolderForThisRun(const std::string& folder);
    // The folder the settings file named, empty when it named none.
    const std::string& settingsFolder() const { return savedFolder_; }
    // Opens folder at Start as if the settings file had named it.
    void UseFolder(const std::string& folder);

    // "應用": resolves the typed folder when it differs from the folder in
    // use. Enter anywhere on the page does the same.
    void Apply();
    // Puts folder into the folder box and applies it, as "選取" then "應用"
    // do; a dropped folder comes here.
    void ApplyFolder(const std::string& folder);
    // Lets go of the archives: installation() holds nothing until
    // OpenAgain. Gives the installation it held (the pages are told by the
    // window).
    viewer::InstallationPtr LetGoOfArchives();
    // Opens the folder in use again, as applying it does (after an import
    // replaced its files).
    void OpenAgain() { Resolve(); }
    // Whether any edition's archives are open.
    bool AnyEditionOpen() const;
    // The archives open now: nothing open before Start.
    const viewer::InstallationPtr& installation() const { return installation_; }

    // The game folders used recently, the newest first; offered in a list
    // whose choice applies the folder.
    const std::vector<std::string>& recentFolders() const { return recent_; }
    void SetRecentFolders(std::vector<std::string> folders);
    // The global palette each folder was last used with, by folder
    // (normalised): applying a folder again chooses it again.
    const std::map<std::string, std::string>& folderPalettes() const { return folderPalettes_; }
    void SetFolderPalettes(std::map<std::string, std::string> palettes);

    // Writes the settings file now; false when it could not be written.
    bool WriteSettings();
    std::string settingsFile() const;

    // The global palette chosen in the list, by its name; choosing one that
    // is not listed changes nothing.
    std::string paletteName() const;
    void ChoosePaletteNamed(const std::string& name);

    // The hint lines as the list shows them.
    std::vector<std::string> hintLines() const;

signals:
    // Another installation is open (installation()) and the global palette
    // has been set up again; the old one closes when its last reader lets
    // go.
    void archivesRebuilt();
    // Another global palette is loaded: what is on display recolours.
    void globalPaletteChanged();

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Retranslate();
    void Resolve();
    void ShowHints();
    // Why a folder with no edition open holds no game (none chosen, not
    // there, no BIN in it); empty when it has a BIN folder.
    QString FolderProblem() const;
    void ChooseFolder();
    // Loads the palette chosen in the list; false when it could not be.
    bool LoadChosenPalette();
    void ChoosePalette();
    void ShowRecentFolders();
    void ChooseRecentFolder(int index);
    // The window's language: offered below the palettes, applied at once
    // and remembered for the next run.
    void FillLanguages();
    void ChooseLanguage(int index);

    // The table the game folder opens files into, handed over to a new
    // installation after each opening.
    ArchiveTable opening_;
    viewer::InstallationPtr installation_ = viewer::NoInstallation();
    Palette& globalPalette_;
    GameFolder game_;
    std::filesystem::path settingsFile_;
    // The folder of the command line and the one the settings file named.
    std::optional<std::string> runFolder_;
    std::string savedFolder_;
    std::vector<std::string> recent_;
    std::map<std::string, std::string> folderPalettes_;
    bool started_ = false;

    QLabel* folderLabel_;
    QLineEdit* folder_;
    QPushButton* chooseFolder_;
    QLabel* palettesLabel_;
    QComboBox* palettes_;
    QPushButton* apply_;
    QLabel* languageLabel_;
    QComboBox* language_;
    QLabel* hintsLabel_;
    QListWidget* hints_;
    QLabel* recentLabel_;
    QComboBox* recentFolders_;
};

}  // namespace kavelo::ui
