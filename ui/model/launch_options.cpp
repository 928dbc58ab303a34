#include "launch_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "picture_view_limits.h"

namespace kavelo::viewer {

namespace {

// The command line's texts, in the process language.
const char* Say(const char* chinese, const char* english) {
    return CurrentLanguage() == Language::Chinese ? chinese : english;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// A whole number from 0 to INT32_MAX, digits only.
std::optional<std::int32_t> Count(const std::string& text) {
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<DataSet> ParseDataSet(const std::string& text) {
    if (const auto number = Count(text); number && *number < kDataSetCount) return static_cast<DataSet>(*number);
    const std::string names[kDataSetCount] = {"base", "ex", "v3", "puk2"};
    for (int d = 0; d < kDataSetCount; ++d)
        if (Lower(text) == names[d]) return static_cast<DataSet>(d);
    return std::nullopt;
}

}  // namespace

StartPage LaunchOptions::StartingPage() const {
    if (page) return *page;
    if (picture) return StartPage::Pictures;
    if (animation) return StartPage::Animations;
    return StartPage::Settings;
}

std::string LaunchUsage(const std::string& program) {
    if (CurrentLanguage() == Language::Chinese)
        return "用法: " + program +
               " [游戏目录] [--page settings|pictures|animations|browse] [--dataset D]\n"
               "       [--picture N | --animation N [--direction d] [--action a]] [--zoom Z|fit]\n"
               "       [--lang zh|en]\n"
               "\n"
               "  游戏目录           本次运行使用的游戏目录（保存的目录不变）\n"
               "  --page P           打开的页面: settings、pictures、animations 或 browse\n"
               "  --dataset D        版本: 0-3 或 base、ex、v3、puk2\n"
               "  --picture N        显示该版本的图片 N\n"
               "  --animation N      播放该版本的动画 N\n"
               "  --direction d      动画的方向（默认 0）\n"
               "  --action a         动画的动作（默认 0）\n"
               "  --zoom Z|fit       缩放 1-16，或让图片适合视图\n"
               "  --lang zh|en       本次运行窗口的语言（默认: 设置页选择的语言，否则为系统语言）\n"
               "  --version          显示版本\n"
               "  --help             显示本说明\n";
    return "usage: " + program +
           " [GAMEDIR] [--page settings|pictures|animations|browse] [--dataset D]\n"
           "       [--picture N | --animation N [--direction d] [--action a]] [--zoom Z|fit]\n"
           "       [--lang zh|en]\n"
           "\n"
           "  GAMEDIR            game folder to use for this run (the saved one stays)\n"
           "  --page P           page to open: settings, pictures, animations or browse\n"
           "  --dataset D        edition: 0-3 or base, ex, v3, puk2\n"
           "  --picture N        show picture N of the edition\n"
           "  --animation N      play animation N of the edition\n"
           "  --direction d      direction of the animation (default 0)\n"
           "  --action a         action of the animation (default 0)\n"
           "  --zoom Z|fit       zoom 1-16, or fit the picture to the view\n"
           "  --lang zh|en       language of the window for this run (default: the one\n"
           "                     chosen on the settings page, else the system's)\n"
           "  --version          show the version\n"
           "  --help             show this text\n";
}

std::optional<Language> LanguageAsked(const std::vector<std::string>& arguments) {
    std::optional<Language> language;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--lang" && i + 1 < arguments.size()) language = ParseLanguage(arguments[i + 1]);
        if (arguments[i].rfind("--lang=", 0) == 0) language = ParseLanguage(arguments[i].substr(7));
    }
    return language;
}

std::variant<LaunchOptions, std::string> ParseLaunchOptions(const std::vector<std::string>& arguments) {
    LaunchOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            continue;
        }
        if (argument == "--version") {
            options.version = true;
            continue;
        }
        if (argument.rfind("--", 0) != 0 || argument == "--") {
            if (argument == "--" && i + 1 < arguments.size()) argument = arguments[++i];
            if (options.gameFolder) return Say("不止一个游戏目录: ", "more than one game folder: ") + argument;
            options.gameFolder = argument;
            continue;
        }
        std::string name = argument;
        std::optional<std::string> value;
        if (const auto equals = argument.find('='); equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        static const char* const kKnown[] = {"--page", "--dataset", "--picture", "--animation",
                                             "--direction", "--action", "--zoom", "--lang"};
        if (std::find_if(std::begin(kKnown), std::end(kKnown), [&](const char* k) { return name == k; }) ==
            std::end(kKnown))
            return Say("未知选项 ", "unknown option ") + name;
        if (!value) {
            if (i + 1 >= arguments.size()) return name + Say(" 需要一个值", " needs a value");
            value = arguments[++i];
        }
        const std::string bad = Say("无效的值 ", "bad value for ") + name + ": " + *value;
        if (name == "--page") {
            const std::string page = Lower(*value);
            if (page == "settings") options.page = StartPage::Settings;
            else if (page == "pictures") options.page = StartPage::Pictures;
            else if (page == "animations") options.page = StartPage::Animations;
            else if (page == "browse") options.page = StartPage::Browse;
            else return bad;
        } else if (name == "--lang") {
            if (!(options.language = ParseLanguage(*value))) return bad;
        } else if (name == "--dataset") {
            if (!(options.dataSet = ParseDataSet(*value))) return bad;
        } else if (name == "--zoom") {
            if (Lower(*value) == "fit") {
                options.zoom = 0;
            } else {
                const auto zoom = Count(*value);
                if (!zoom || *zoom < kMinViewZoom || *zoom > kMaxViewZoom) return bad;
                options.zoom = *zoom;
            }
        } else {
            const auto number = Count(*value);
            if (!number) return bad;
            if (name == "--picture") options.picture = number;
            if (name == "--animation") options.animation = number;
            if (name == "--direction") options.direction = number;
            if (name == "--action") options.action = number;
        }
    }
    if (options.picture && options.animation) return Say("--picture 和 --animation 不能同时使用", "--picture and --animation exclude each other");
    if ((options.direction || options.action) && !options.animation) return Say("--direction 和 --action 需要 --animation", "--direction and --action need --animation");
    if (options.page == StartPage::Settings && (options.picture || options.animation))
        return Say("--picture 和 --animation 打开各自的页面，不是设置页", "--picture and --animation open their own pages, not the settings page");
    if (options.page == StartPage::Pictures && options.animation) return Say("--animation 属于 --page animations", "--animation belongs to --page animations");
    if (options.page == StartPage::Animations && options.picture) return Say("--picture 属于 --page pictures", "--picture belongs to --page pictures");
    if (options.page == StartPage::Browse && (options.picture || options.animation))
        return Say("--picture 和 --animation 打开各自的页面，不是浏览页", "--picture and --animation open their own pages, not the browse page");
    return options;
}

}  // namespace kavelo::viewer
