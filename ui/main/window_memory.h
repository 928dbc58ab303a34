#pragma once

#include <QByteArray>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data_set.h"

class QSettings;

namespace kavelo::ui {

// What the window keeps between runs: its place and size, the page on
// show, the picture page's edition, picture and zoom, both backgrounds, the
// global palette and the recently used game folders.
struct WindowMemory {
    QByteArray geometry;
    int page = 0;
    std::optional<DataSet> edition;
    std::int32_t picture = 0;
    int zoom = 1;  // 0 fits
    bool transparent = true;
    bool blackBackground = false;
    std::string palette;
    std::vector<std::string> recentFolders;

    // From and to the settings; values that do not fit are left at their
    // defaults.
    static WindowMemory Load(QSettings& settings);
    // False when the settings could not be written.
    bool Save(QSettings& settings) const;
};

// The settings the window's memory lives in: on Linux the user's
// configuration folder (~/.config/kavelo/kavelo.conf); on Windows an INI file
// in %APPDATA%\kavelo beside Kavelo.ini rather than the registry, so that
// everything Kavelo keeps is in one folder a user can find and delete.
std::unique_ptr<QSettings> OpenWindowSettings();

}  // namespace kavelo::ui
