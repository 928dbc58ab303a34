#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "data_set.h"
#include "language.h"

namespace kavelo::viewer {

enum class StartPage { Settings = 0, Pictures = 1, Animations = 2, Browse = 3 };

// How the window opens, from its command line:
//   kavelo [GAMEDIR] [--page settings|pictures|animations|browse] [--dataset D]
//          [--picture N | --animation N [--direction d] [--action a]]
//          [--zoom Z|fit] [--lang zh|en]
struct LaunchOptions {
    std::optional<std::string> gameFolder;
    std::optional<StartPage> page;
    std::optional<DataSet> dataSet;
    std::optional<std::int32_t> picture;
    std::optional<std::int32_t> animation;
    std::optional<std::int32_t> direction;
    std::optional<std::int32_t> action;
    std::optional<int> zoom;  // 0 for fit
    // The window's language for this run; the saved choice stays.
    std::optional<Language> language;
    bool help = false;
    bool version = false;

    // The page to show: the one named, else the page of the picture or
    // animation asked for, else the settings page.
    StartPage StartingPage() const;
};

// The usage text, ending with a newline.
// The usage text, in the process language (kavelo::SetLanguage); so are
// the problems ParseLaunchOptions reports.
std::string LaunchUsage(const std::string& program);
// The language --lang asks for, looked up before the options are parsed so
// that their problems are told in it; nullopt when none or a bad one.
std::optional<Language> LanguageAsked(const std::vector<std::string>& arguments);

// The options after the program's name, or the reason they are refused.
std::variant<LaunchOptions, std::string> ParseLaunchOptions(const std::vector<std::string>& arguments);

}  // namespace kavelo::viewer
