#pragma once

#include <filesystem>
#include <optional>

#include "anim_page.h"
#include "archive_table.h"
#include "catalogue.h"
#include "config_page.h"
#include "graphic_page.h"
#include "launch_options.h"
#include "palette.h"
#include "platform/property_sheet.h"

namespace kavelo::ui {

// The main window: a resizable sheet of three pages (settings, pictures,
// animations) that owns what the pages share. Enter runs the active page's
// OK action; the sheet itself never closes on it.
class CCtrlSheet : public platform::PropertySheet {
public:
    explicit CCtrlSheet(const std::filesystem::path& settingsFile = kSettingsFileName,
                        std::optional<viewer::LaunchOptions> launch = std::nullopt);
    ~CCtrlSheet() override;

    CConfigPage& settingsPage() { return settingsPage_; }
    CGraphicPage& picturePage() { return picturePage_; }
    CAnimPage& animationPage() { return animationPage_; }
    const ArchiveTable& archiveTable() const { return archiveTable_; }
    const Palette& globalPalette() const { return globalPalette_; }

protected:
    int OnCreate() override;
    bool OnInitDialog() override;
    bool OnCommand(platform::WParam wParam, platform::LParam lParam) override;
    platform::LResult WindowProc(unsigned message, platform::WParam wParam, platform::LParam lParam) override;
    void OnSize(int cx, int cy) override;
    // The pages show their own texts anew.
    void OnLanguageChanged() override;

private:
    void ShowAbout();
    void OpenLaunchItem();

    // Constructed in this order, destroyed in the reverse: the settings page
    // (which writes the settings file) goes first, the archives close last.
    ArchiveTable archiveTable_;
    Palette globalPalette_;
    CGraphicPage picturePage_;
    CAnimPage animationPage_;
    CConfigPage settingsPage_;
    // What the command line asked for, until the archives are open.
    std::optional<viewer::LaunchOptions> launch_;
};

}  // namespace kavelo::ui
