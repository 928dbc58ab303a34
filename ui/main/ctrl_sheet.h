#pragma once

#include <QWidget>
#include <filesystem>
#include <optional>

#include "anim_page.h"
#include "archive_table.h"
#include "batch_runner.h"
#include "browse_page.h"
#include "catalogue.h"
#include "config_page.h"
#include "graphic_page.h"
#include "installation_writer.h"
#include "launch_options.h"
#include "palette.h"
#include "window_memory.h"

class QTabWidget;
class QToolButton;

namespace kavelo::ui {

// The main window: a resizable window of four tabbed pages (settings,
// pictures, animations, browse) that owns what the pages share, with the
// About box at the end of the tab strip. Enter runs the page's own action;
// the window itself never closes on it.
class CCtrlSheet : public QWidget {
    Q_OBJECT
public:
    // With remember, the window reopens as it was left: its place, page,
    // picture, zoom, backgrounds, palette and recent folders are kept in the
    // user's configuration folder (QSettings "kavelo"), written on close.
    explicit CCtrlSheet(const std::filesystem::path& settingsFile = kSettingsFileName,
                        std::optional<viewer::LaunchOptions> launch = std::nullopt, bool remember = false);
    ~CCtrlSheet() override;

    CConfigPage& settingsPage() { return settingsPage_; }
    CGraphicPage& picturePage() { return picturePage_; }
    CAnimPage& animationPage() { return animationPage_; }
    CBrowsePage& browsePage() { return browsePage_; }
    // The archives open now.
    const ArchiveTable& archiveTable() const { return settingsPage_.installation()->table(); }
    // Runs the pages' batch exports, one at a time.
    BatchRunner& batches() { return batches_; }
    // Writes the pages' imports into the folder open.
    const InstallationWriter& writer() const { return writer_; }
    const Palette& globalPalette() const { return globalPalette_; }

    QTabWidget* tabs() const { return tabs_; }
    int pageCount() const;
    int activeIndex() const;
    QWidget* activePage() const;
    void SetActivePage(int index);
    // The About box, modal over the window.
    void ShowAbout();

    // What the window would remember now.
    WindowMemory Memory() const;
    // Opens a dropped folder as "選取" then "應用" would; a folder without a
    // game shows the settings page and its hints.
    void OpenDroppedFolder(const std::string& folder);

signals:
    // The window has been closed and has written what it remembers.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void Retranslate();
    void RestoreBeforeWindow();
    // What the pages showed in the last run, when the folder is the same.
    void RestorePages();
    void RestorePagesFrom(const WindowMemory& memory);
    // For an import: every page lets go of the archives, and they are
    // opened again afterwards with the pages as they were.
    viewer::InstallationPtr LetGoOfArchives();
    void OpenArchivesAgain();
    void OnArchivesRebuilt();
    // The pages take the settings page's archives (none while it has let go).
    void PassArchivesOn();
    void OnGlobalPaletteChanged();
    void OpenLaunchItem();
    // Shows a picture on the picture page, as the command line would.
    void OpenPicture(DataSet set, std::int32_t number);

    // Constructed in this order, destroyed in the reverse: the settings page
    // (which writes the settings file) goes first; the archives close when
    // the last page or worker holding them lets go.
    Palette globalPalette_;
    BatchRunner batches_;
    CGraphicPage picturePage_;
    CAnimPage animationPage_;
    CBrowsePage browsePage_;
    CConfigPage settingsPage_;
    // Writes the pages' imports; what the pages showed while it writes.
    InstallationWriter writer_;
    std::optional<WindowMemory> beforeImport_;
    std::string comparedBeforeImport_;
    QTabWidget* tabs_ = nullptr;
    QToolButton* about_ = nullptr;
    // What the command line asked for, until the archives are open.
    std::optional<viewer::LaunchOptions> launch_;
    bool remember_ = false;
    // What the window remembered when it started, until it closes.
    std::optional<WindowMemory> restore_;
    bool pagesRestored_ = false;
};

}  // namespace kavelo::ui
