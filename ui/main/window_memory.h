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

// A game folder used recently and the global palette it was used with.
struct RecentFolder {
    std::string folder;
    std::string palette;
    friend bool operator==(const RecentFolder&, const RecentFolder&) = default;
};

// What the window keeps between runs: its place and size, the page on
// show, the game folder used last and its palette, what each page shows,
// and the recently used game folders. The pages' items (editions, numbers,
// filter, selection) belong to the folder used last; their display choices
// (zoom, backgrounds, speed, thumbnail size) to any folder.
struct WindowMemory {
    QByteArray geometry;
    int page = 0;
    std::string folder;
    std::string palette;
    std::vector<RecentFolder> recentFolders;

    struct Pictures {
        std::optional<DataSet> edition;
        std::int32_t number = 0;
        int zoom = 1;  // 0 fits
        bool transparent = true;
        friend bool operator==(const Pictures&, const Pictures&) = default;
    } pictures;

    struct Animations {
        std::optional<DataSet> edition;
        std::int32_t record = 0;  // counted from the edition's first
        std::int32_t direction = 0;
        std::int32_t action = 0;
        int speed = 4;  // quarters of the archive's own speed
        bool blackBackground = false;
        friend bool operator==(const Animations&, const Animations&) = default;
    } animations;

    struct Browse {
        std::optional<DataSet> edition;
        std::string filter;
        int thumbSize = 96;
        std::int32_t firstVisible = 0;  // position in the filtered list
        std::vector<std::int32_t> selected;  // physical numbers
        friend bool operator==(const Browse&, const Browse&) = default;
    } browse;

    // From and to the settings; values that do not fit are left at their
    // defaults.
    static WindowMemory Load(QSettings& settings);
    // Writes what differs from before, the memory this run started with, so
    // that another window's choices in between are kept where this run
    // changed nothing; everything without before. False when the settings
    // could not be written.
    bool Save(QSettings& settings, const WindowMemory* before = nullptr) const;
};

// A selection as compact text ("3-7,12"), and back; bad parts are dropped.
std::string SelectionRanges(const std::vector<std::int32_t>& sortedNumbers);
std::vector<std::int32_t> ParseSelectionRanges(const std::string& text);

// The settings the window's memory lives in: on Linux the user's
// configuration folder (~/.config/kavelo/kavelo.conf); on Windows
// %APPDATA%\kavelo\window.ini beside Kavelo.ini rather than the registry,
// so that everything Kavelo keeps is in one folder a user can find and
// delete.
std::unique_ptr<QSettings> OpenWindowSettings();

// The key of the colours chosen in a picture view's menu ("system",
// "light" or "dark"), written when the user chooses.
inline constexpr const char* kColourSchemeKey = "window/colourScheme";

}  // namespace kavelo::ui
