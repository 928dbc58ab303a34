// kavelo-cli: the catalogue of a game folder and batch export from the
// command line.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <io.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>
#else
#include <unistd.h>
#endif

#include "cli_texts.h"
#include "compare_command.h"
#include "export_command.h"
#include "import_command.h"
#include "info_command.h"
#include "kavelo_version.h"
#include "language.h"
#include "list_command.h"

namespace {

// The language asked for with --lang, looked for before the options are
// declared, since their help texts are written in it; the locale's when
// none (or a wrong one, which the parser then reports) is given.
kavelo::Language ChosenLanguage(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* value = nullptr;
        if (std::strcmp(argv[i], "--lang") == 0 && i + 1 < argc) value = argv[i + 1];
        if (std::strncmp(argv[i], "--lang=", 7) == 0) value = argv[i] + 7;
        if (value == nullptr) continue;
        if (const auto language = kavelo::ParseLanguage(value)) return *language;
    }
    return kavelo::LanguageFromEnvironment();
}

// CLI11's headings in the help, in the chosen language.
void LabelHelp(CLI::App& app) {
    using kavelo::cli::Say;
    auto formatter = app.get_formatter();
    formatter->label("Usage", Say("用法", "用法", "Usage"));
    formatter->label("OPTIONS", Say("选项", "選項", "OPTIONS"));
    formatter->label("Positionals", Say("位置参数", "位置參數", "Positionals"));
    formatter->label("SUBCOMMAND", Say("子命令", "子命令", "SUBCOMMAND"));
    formatter->label("REQUIRED", Say("必需", "必需", "REQUIRED"));
    formatter->label("Excludes", Say("不能与之同用", "不能與之同用", "Excludes"));
    app.option_defaults()->group(Say("选项", "選項", "Options"));
}

#ifdef _WIN32
// The arguments in UTF-8, as every path and text of Kavelo is: read wide
// from the system, since the narrow argv went through the code page, which
// the manifest makes UTF-8 only on systems that honour it.
std::vector<std::string> Utf8Arguments() {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    for (int i = 0; wide != nullptr && i < count; ++i) {
        const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string text(static_cast<std::size_t>(bytes > 0 ? bytes - 1 : 0), '\0');
        if (bytes > 1) ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text.data(), bytes, nullptr, nullptr);
        arguments.push_back(std::move(text));
    }
    if (wide != nullptr) ::LocalFree(wide);
    return arguments;
}

bool StderrIsTerminal() { return ::_isatty(_fileno(stderr)) != 0; }
#else
bool StderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }
#endif

}  // namespace

int main(int argc, char** argv) {
    using kavelo::cli::Say;
#ifdef SIGXFSZ
    // A file-size limit or a full disk must end a write with an error that
    // names the file, not kill the program halfway through a batch.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
#ifdef _WIN32
    // Texts are UTF-8; a console shows them as such.
    ::SetConsoleOutputCP(CP_UTF8);
    std::vector<std::string> utf8Arguments = Utf8Arguments();
    std::vector<char*> utf8Pointers;
    for (std::string& argument : utf8Arguments) utf8Pointers.push_back(argument.data());
    utf8Pointers.push_back(nullptr);
    if (!utf8Arguments.empty()) {
        argc = static_cast<int>(utf8Arguments.size());
        argv = utf8Pointers.data();
    }
#endif
    kavelo::SetLanguage(ChosenLanguage(argc, argv));

    CLI::App app{Say("Kavelo 命令行查看与导出工具", "Kavelo 命令行查看與導出工具", "Kavelo command-line viewer and exporter")};
    LabelHelp(app);
    app.set_version_flag("--version", kavelo::kVersion, Say("显示版本号并退出",
                                                            "顯示版本號並退出", "Display program version information and exit"));
    app.set_help_flag("-h,--help", Say("显示帮助并退出", "顯示幫助並退出", "Print this help message and exit"));
    app.require_subcommand(1);
    // Options are --long and -s everywhere: on Windows CLI11 would take
    // "/name" for an option too, and a path beginning with / is a path.
    app.allow_windows_style_options(false);
    // --lang may follow the subcommand too.
    app.fallthrough();
    // A usage error shows the usage of the command it concerns.
    app.failure_message(CLI::FailureMessage::help);
    std::string language;
    app.add_option("--lang", language,
                   Say("文字的语言: zh-Hans(简体中文)、zh-Hant(繁体中文)、zh(按系统区域设置选简体或繁体)或 en(英文); "
                       "默认随系统区域设置",
                       "文字的語言: zh-Hans(簡體中文)、zh-Hant(繁體中文)、zh(按系統區域設置選簡體或繁體)或 en(英文); "
                       "默認隨系統區域設置",
                       "Language of the texts: zh-Hans (simplified Chinese), zh-Hant (traditional Chinese), zh (the "
                       "form the locale uses) or en (English); by default the locale's"))
        ->check([](const std::string& value) {
            return kavelo::ParseLanguage(value) ? std::string() : "zh-Hans, zh-Hant, zh or en";
        });

    kavelo::cli::InfoOptions info;
    auto* infoCommand =
        app.add_subcommand("info", Say("显示游戏文件夹的档案、调色板和数量",
                                       "顯示遊戲文件夾的檔案、調色板和數量", "Show the archives, palettes and counts of a game folder"));
    infoCommand->add_option("GAMEDIR", info.gameFolder, Say("游戏的安装文件夹",
                                                            "遊戲的安裝文件夾", "The game's installation folder"))->required();
    infoCommand->add_flag("--json", info.json, Say("输出一个 JSON 对象", "輸出一個 JSON 對象", "Print one JSON object"));

    kavelo::cli::ListOptions list;
    auto* listCommand = kavelo::cli::AddListCommand(app, list);

    kavelo::cli::ExportPicturesOptions pictures;
    auto* picturesCommand = kavelo::cli::AddExportPicturesCommand(app, pictures);
    kavelo::cli::ExportAnimationsOptions animations;
    auto* animationsCommand = kavelo::cli::AddExportAnimationsCommand(app, animations);
    kavelo::cli::ImportOptions import;
    auto* importCommand = kavelo::cli::AddImportCommand(app, import);
    kavelo::cli::RestoreOptions restore;
    auto* restoreCommand = kavelo::cli::AddRestoreCommand(app, restore);

    kavelo::cli::SnapshotOptions snapshot;
    auto* snapshotCommand = kavelo::cli::AddSnapshotCommand(app, snapshot);
    kavelo::cli::CompareOptions compare;
    auto* compareCommand = kavelo::cli::AddCompareCommand(app, compare);
    // The help lists the commands under their group's name.
    for (CLI::App* command : app.get_subcommands({})) command->group(Say("子命令", "子命令", "Subcommands"));

    // The subcommands made their help flags before taking the group name.
    for (CLI::App* command : app.get_subcommands({}))
        if (CLI::Option* help = command->get_help_ptr()) help->group(app.option_defaults()->get_group());

    // A mistyped command is named, with the commands there are, rather than
    // said to be missing.
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--lang") {
            ++i;
            continue;
        }
        if (argument.rfind('-', 0) == 0) continue;
        std::string known;
        bool found = false;
        for (const CLI::App* command : app.get_subcommands({})) {
            found = found || command->get_name() == argument;
            known += (known.empty() ? "" : ", ") + command->get_name();
        }
        if (found) break;
        std::cerr << kavelo::cli::kProgramName << ": "
                  << Say("未知的子命令 %1; 子命令有: %2", "未知的子命令 %1; 子命令有: %2", "unknown command %1; the commands are: %2",
                         {argument, known})
                  << '\n';
        return 2;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);
        return code == 0 ? 0 : 2;
    }
    // The progress line is for a person watching, never for a pipe or a log.
    const bool terminal = StderrIsTerminal();
    int status = 2;
    if (*infoCommand) status = kavelo::cli::RunInfo(info, std::cout);
    if (*listCommand) status = kavelo::cli::RunList(list, std::cout, std::cerr);
    if (*picturesCommand) status = kavelo::cli::RunExportPictures(pictures, std::cout, std::cerr, terminal);
    if (*animationsCommand) status = kavelo::cli::RunExportAnimations(animations, std::cout, std::cerr, terminal);
    if (*importCommand) status = kavelo::cli::RunImport(import, std::cout, std::cerr);
    if (*restoreCommand) status = kavelo::cli::RunRestore(restore, std::cout, std::cerr);
    if (*snapshotCommand) status = kavelo::cli::RunSnapshot(snapshot, std::cout, std::cerr);
    if (*compareCommand) status = kavelo::cli::RunCompare(compare, std::cout, std::cerr);
    // A report that did not reach its file (a full disk, a closed pipe) is
    // a failure, whatever the command found.
    errno = 0;
    std::cout.flush();
    if (!std::cout) {
        const int reason = errno;
        std::cerr << kavelo::cli::kProgramName << ": "
                  << Say("写入标准输出失败", "寫入標準輸出失敗", "writing to standard output failed");
        if (reason != 0) std::cerr << ": " << std::generic_category().message(reason);
        std::cerr << '\n';
        return 2;
    }
    return status;
}
