// kavelo: the window. Reads the game folder from Kavelo.ini in the current
// directory, or when there is none from the one in the user's configuration
// folder, and writes it back on exit. The command line may name a game
// folder for this run, the page, edition and item to open on, and the
// language of the window.
#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <string>
#include <variant>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include "catalogue.h"
#include "i18n/window_language.h"
#include "launch_options.h"
#include "res/strings.h"
#include "viewer_app.h"

namespace {
// Exit status for a command line that cannot be followed.
constexpr int kUsageError = 2;

std::vector<std::string> Arguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

// Qt's own options (-platform, -style, ...) start with a single dash; the
// window's start with two.
bool MayHoldQtOptions(const std::vector<std::string>& arguments) {
    return std::any_of(arguments.begin(), arguments.end(),
                       [](const std::string& a) { return a.size() > 1 && a[0] == '-' && a[1] != '-'; });
}

#ifdef _WIN32
// Under wine, Qt's Windows font engine leaves the text of line edits and
// spin boxes undrawn; its FreeType engine draws every text. Windows itself
// keeps its own engine, and a platform the user names wins.
void PreferFreeTypeUnderWine() {
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return;
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    if (ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr)
        qputenv("QT_QPA_PLATFORM", "windows:fontengine=freetype");
}
#endif

int Usage(const std::string& problem) {
    std::fprintf(stderr, "kavelo: %s\n%s", problem.c_str(), kavelo::viewer::LaunchUsage("kavelo").c_str());
    return kUsageError;
}
}  // namespace

int main(int argc, char** argv) {
    using kavelo::viewer::LaunchOptions;
    // Refused before a display is opened, so that a bad command line is
    // told also where there is none.
    const std::vector<std::string> arguments = Arguments(argc, argv);
    // What the command line says is told in the language it asks for, else
    // the one chosen on the settings page, else the locale's.
    kavelo::SetLanguage(kavelo::ui::StartLanguage(kavelo::viewer::LanguageAsked(arguments)));
    auto parsed = kavelo::viewer::ParseLaunchOptions(arguments);
    const bool qtOptions = MayHoldQtOptions(arguments);
    if (const auto* problem = std::get_if<std::string>(&parsed); problem != nullptr && !qtOptions)
        return Usage(*problem);
    if (const auto* options = std::get_if<LaunchOptions>(&parsed); options != nullptr && options->help) {
        std::fputs(kavelo::viewer::LaunchUsage("kavelo").c_str(), stdout);
        return 0;
    }
    if (const auto* options = std::get_if<LaunchOptions>(&parsed); options != nullptr && options->version) {
        std::printf("kavelo %s\n", kavelo::kVersion);
        return 0;
    }

    // Qt takes its own options out of argv.
#ifdef _WIN32
    PreferFreeTypeUnderWine();
#endif
    QApplication qt(argc, argv);
    QApplication::setApplicationName(kavelo::ui::kApplicationName);
    QApplication::setApplicationVersion(kavelo::kVersion);
    if (qtOptions) {
        parsed = kavelo::viewer::ParseLaunchOptions(Arguments(argc, argv));
        if (const auto* problem = std::get_if<std::string>(&parsed)) return Usage(*problem);
    }
    LaunchOptions options = std::move(std::get<LaunchOptions>(parsed));
    kavelo::ui::SetWindowLanguage(kavelo::ui::StartLanguage(options.language));
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    kavelo::ui::CViewerApp app(kavelo::SettingsFileLocation(error ? std::filesystem::path(".") : here,
                                                            kavelo::UserConfigFolder()),
                               std::move(options), true);
    return app.InitInstance() ? QApplication::exec() : 0;
}
