#pragma once

#include <filesystem>

#include "catalogue.h"

namespace kavelo::ui {

// The application: shows the main sheet until the user closes it.
class CViewerApp {
public:
    explicit CViewerApp(std::filesystem::path settingsFile = kSettingsFileName)
        : settingsFile_(std::move(settingsFile)) {}

    // Runs the sheet modally; false, as the program ends when the sheet does.
    bool InitInstance();

private:
    std::filesystem::path settingsFile_;
};

}  // namespace kavelo::ui
