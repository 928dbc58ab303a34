/*
 * Turns the command line into LaunchOptions or a text saying why it is refused, and words the
 * usage. LanguageAsked is a lenient first pass for --lang alone; its answer has to become the
 * process language before ParseLaunchOptions runs, because Say picks the wording at the moment a
 * problem is found. ParseLaunchOptions then reads the arguments once from left to right, and
 * checks which options exclude or need each other only after the last one, so their order does not
 * matter. StartingPage derives the page from the finished options.
 */
#include "launch_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "picture_view_limits.h"

namespace kavelo::viewer {

namespace {

// The command line's texts, in the process language.
const char* Say(const char* simplified, const char* traditional, const char* english) {
    switch (CurrentLanguage()) {
        case Language::SimplifiedChinese: return simplified;
        case Language::TraditionalChinese: return traditional;
        case Language::English: break;
    }
    // Placed after the switch so that a value outside the enumeration also gets a text.
    return english;
}

std::string Lower(std::string text) {
    // The parameter is unsigned char because std::tolower is undefined for negative values other
    // than EOF, and a plain char may be negative for the bytes of UTF-8 text.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// A whole number from 0 to INT32_MAX, digits only.
std::optional<std::int32_t> Count(const std::string& text) {
    // from_chars alone would accept "-5" for a signed type, so signs are kept out here, along with
    // blanks and empty text.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits alone can still overflow: "2147483648" passes the test above and is refused here,
    // while "007" gives 7.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<DataSet> ParseDataSet(const std::string& text) {
    // A number that is too large is not refused at once; it goes on to the names, matches none of
    // them and ends as nullopt.
    if (const auto number = Count(text); number && *number < kDataSetCount) return static_cast<DataSet>(*number);
    // The position of a name is its edition number, so the order must follow DataSet: "V3" is
    // lowered to "v3", found at 2 and cast to that edition.
    const std::string names[kDataSetCount] = {"base", "ex", "v3", "puk2"};
    for (int d = 0; d < kDataSetCount; ++d)
        if (Lower(text) == names[d]) return static_cast<DataSet>(d);
    return std::nullopt;
}

}  // namespace

StartPage LaunchOptions::StartingPage() const {
    // A named page wins over the one implied: --picture 5 alone opens the pictures page.
    // ParseLaunchOptions refuses a picture together with an animation, so the order of the next
    // two tests does not matter for its options.
    if (page) return *page;
    if (picture) return StartPage::Pictures;
    if (animation) return StartPage::Animations;
    return StartPage::Settings;
}

std::string LaunchUsage(const std::string& program) {
    // The three texts describe the same options, so an option added or changed must be edited in
    // each. The zoom range is written out in them, while the parser tests against kMinViewZoom and
    // kMaxViewZoom.
    switch (CurrentLanguage()) {
        case Language::SimplifiedChinese:
            return "用法: " + program +
                   " [游戏目录] [--page settings|pictures|animations|browse] [--dataset D]\n"
                   "       [--picture N | --animation N [--direction d] [--action a]] [--zoom Z|fit]\n"
                   "       [--lang zh|zh-Hans|zh-Hant|en]\n"
                   "\n"
                   "  游戏目录           本次运行使用的游戏目录（保存的目录不变）\n"
                   "  --page P           打开的页面: settings、pictures、animations 或 browse\n"
                   "  --dataset D        版本: 0-3 或 base、ex、v3、puk2\n"
                   "  --picture N        显示该版本的图片 N\n"
                   "  --animation N      播放该版本的动画 N\n"
                   "  --direction d      动画的方向（默认 0）\n"
                   "  --action a         动画的动作（默认 0）\n"
                   "  --zoom Z|fit       缩放 1-16，或让图片适合视图\n"
                   "  --lang L           本次运行窗口的语言: zh-Hans（简体中文）、zh-Hant（繁体中文）、\n"
                   "                     zh（按系统区域设置选简体或繁体）或 en（默认: 设置页选择的语言，否则为系统语言）\n"
                   "  --version          显示版本\n"
                   "  --help             显示本说明\n";
        case Language::TraditionalChinese:
            return "用法: " + program +
                   " [遊戲目錄] [--page settings|pictures|animations|browse] [--dataset D]\n"
                   "       [--picture N | --animation N [--direction d] [--action a]] [--zoom Z|fit]\n"
                   "       [--lang zh|zh-Hans|zh-Hant|en]\n"
                   "\n"
                   "  遊戲目錄           本次運行使用的遊戲目錄（保存的目錄不變）\n"
                   "  --page P           打開的頁面: settings、pictures、animations 或 browse\n"
                   "  --dataset D        版本: 0-3 或 base、ex、v3、puk2\n"
                   "  --picture N        顯示該版本的圖片 N\n"
                   "  --animation N      播放該版本的動畫 N\n"
                   "  --direction d      動畫的方向（默認 0）\n"
                   "  --action a         動畫的動作（默認 0）\n"
                   "  --zoom Z|fit       縮放 1-16，或讓圖片適合視圖\n"
                   "  --lang L           本次運行窗口的語言: zh-Hans（簡體中文）、zh-Hant（繁體中文）、\n"
                   "                     zh（按系統區域設置選簡體或繁體）或 en（默認: 設置頁選擇的語言，否則為系統語言）\n"
                   "  --version          顯示版本\n"
                   "  --help             顯示本說明\n";
        case Language::English:
            break;
    }
    return "usage: " + program +
           " [GAMEDIR] [--page settings|pictures|animations|browse] [--dataset D]\n"
           "       [--picture N | --animation N [--direction d] [--action a]] [--zoom Z|fit]\n"
           "       [--lang zh|zh-Hans|zh-Hant|en]\n"
           "\n"
           "  GAMEDIR            game folder to use for this run (the saved one stays)\n"
           "  --page P           page to open: settings, pictures, animations or browse\n"
           "  --dataset D        edition: 0-3 or base, ex, v3, puk2\n"
           "  --picture N        show picture N of the edition\n"
           "  --animation N      play animation N of the edition\n"
           "  --direction d      direction of the animation (default 0)\n"
           "  --action a         action of the animation (default 0)\n"
           "  --zoom Z|fit       zoom 1-16, or fit the picture to the view\n"
           "  --lang L           language of the window for this run: zh-Hans (simplified\n"
           "                     Chinese), zh-Hant (traditional Chinese), zh (the Chinese of\n"
           "                     the system's locale) or en (default: the one chosen on the\n"
           "                     settings page, else the system's)\n"
           "  --version          show the version\n"
           "  --help             show this text\n";
}

std::optional<Language> LanguageAsked(const std::vector<std::string>& arguments) {
    std::optional<Language> language;
    // The last --lang wins, as in the full parse, and a bad last one clears an earlier good one.
    // Nothing is reported from here; a missing or bad value is left for ParseLaunchOptions to
    // refuse.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--lang" && i + 1 < arguments.size()) language = ParseLanguage(arguments[i + 1]);
        // rfind from position 0 tests for a prefix, and 7 is the length of "--lang=", so
        // "--lang=en" leaves "en".
        if (arguments[i].rfind("--lang=", 0) == 0) language = ParseLanguage(arguments[i].substr(7));
    }
    return language;
}

std::variant<LaunchOptions, std::string> ParseLaunchOptions(const std::vector<std::string>& arguments) {
    LaunchOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // A copy, because "--" below replaces it with the argument that follows.
        std::string argument = arguments[i];
        // Parsing goes on after --help and --version, so a bad argument later on the line is still
        // refused.
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            continue;
        }
        if (argument == "--version") {
            options.version = true;
            continue;
        }
        // Whatever does not start with two dashes is taken as the game folder, even a word with a
        // single dash other than -h.
        if (argument.rfind("--", 0) != 0 || argument == "--") {
            // "--" lets a folder name start with dashes: "-- --help" names a folder called
            // "--help". It covers just the next argument; the ones after that are read as options
            // again.
            if (argument == "--" && i + 1 < arguments.size()) argument = arguments[++i];
            if (options.gameFolder) return Say("不止一个游戏目录: ", "不止一個遊戲目錄: ", "more than one game folder: ") + argument;
            options.gameFolder = argument;
            continue;
        }
        std::string name = argument;
        // Kept apart from an empty text: "--page=" has a value, which is refused as bad, while
        // "--page" goes on to take the next argument.
        std::optional<std::string> value;
        // The first equals sign splits, so further ones stay part of the value.
        if (const auto equals = argument.find('='); equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        // Tested before a value is fetched, so an unknown option at the end of the line is called
        // unknown and not short of a value. The last branch below also relies on this list: a new
        // name without a branch of its own would be read as a number and then dropped.
        static const char* const kKnown[] = {"--page", "--dataset", "--picture", "--animation",
                                             "--direction", "--action", "--zoom", "--lang"};
        if (std::find_if(std::begin(kKnown), std::end(kKnown), [&](const char* k) { return name == k; }) ==
            std::end(kKnown))
            return Say("未知选项 ", "未知選項 ", "unknown option ") + name;
        if (!value) {
            if (i + 1 >= arguments.size()) return name + Say(" 需要一个值", " 需要一個值", " needs a value");
            // Taken whatever it looks like: in "--page --version" the second word is the value of
            // --page, and is refused as such.
            value = arguments[++i];
        }
        const std::string bad = Say("无效的值 ", "無效的值 ", "bad value for ") + name + ": " + *value;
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
            // The assignment stores the result and the test asks whether it holds a value, so
            // edition 0 is accepted.
            if (!(options.dataSet = ParseDataSet(*value))) return bad;
        } else if (name == "--zoom") {
            if (Lower(*value) == "fit") {
                // Fit is stored as 0, which differs from an empty zoom, where the option was not
                // given.
                options.zoom = 0;
            } else {
                const auto zoom = Count(*value);
                if (!zoom || *zoom < kMinViewZoom || *zoom > kMaxViewZoom) return bad;
                options.zoom = *zoom;
            }
        } else {
            // The four numeric options share this check. Whether the picture or animation exists
            // is not asked here, and a repeated option replaces its earlier value.
            const auto number = Count(*value);
            if (!number) return bad;
            if (name == "--picture") options.picture = number;
            if (name == "--animation") options.animation = number;
            if (name == "--direction") options.direction = number;
            if (name == "--action") options.action = number;
        }
    }
    if (options.picture && options.animation) return Say("--picture 和 --animation 不能同时使用",
                                                         "--picture 和 --animation 不能同時使用", "--picture and --animation exclude each other");
    // Direction and action may be 0, but the optionals are tested for presence, so even "--action
    // 0" needs an animation. "--picture 3 --action 1" passes the check above and is refused here.
    if ((options.direction || options.action) && !options.animation) return Say("--direction 和 --action 需要 --animation",
                                                                                "--direction 和 --action 需要 --animation", "--direction and --action need --animation");
    // An empty page equals no StartPage, so this check and those below apply only when --page was
    // given.
    if (options.page == StartPage::Settings && (options.picture || options.animation))
        return Say("--picture 和 --animation 打开各自的页面，不是设置页",
                   "--picture 和 --animation 打開各自的頁面，不是設置頁", "--picture and --animation open their own pages, not the settings page");
    if (options.page == StartPage::Pictures && options.animation) return Say("--animation 属于 --page animations",
                                                                             "--animation 屬於 --page animations", "--animation belongs to --page animations");
    if (options.page == StartPage::Animations && options.picture) return Say("--picture 属于 --page pictures",
                                                                             "--picture 屬於 --page pictures", "--picture belongs to --page pictures");
    if (options.page == StartPage::Browse && (options.picture || options.animation))
        return Say("--picture 和 --animation 打开各自的页面，不是浏览页",
                   "--picture 和 --animation 打開各自的頁面，不是瀏覽頁", "--picture and --animation open their own pages, not the browse page");
    // Gives the LaunchOptions alternative of the variant; each refusal above returns text and so
    // gives the string one.
    return options;
}

}  // namespace kavelo::viewer
