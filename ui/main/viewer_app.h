#pragma once

#include <filesystem>
#include <optional>

#include "catalogue.h"
#include "launch_options.h"

namespace kavelo::ui {

// The application: shows the main sheet until the user closes it.
class CViewerApp {
public:
    // With remember, the sheet keeps its state in the user's configuration
    // folder between runs (the program does; tests do not).
    explicit CViewerApp(std::filesystem::path settingsFile = kSettingsFileName,
                        std::optional<viewer::LaunchOptions> launch = std::nullopt, bool remember = false)
        : settingsFile_(std::move(settingsFile)), launch_(std::move(launch)), remember_(remember) {}

    // Shows the window until it is closed; false, as the program ends when the sheet does.
    // SIGTERM (a desktop logout) closes the sheet as its close button does,
    // so that what it remembers and the settings file are written.
    bool InitInstance();

private:
    std::filesystem::path settingsFile_;
    std::optional<viewer::LaunchOptions> launch_;
    bool remember_;
};

}  // namespace kavelo::ui
