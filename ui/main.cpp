// kavelo: the window. Reads the game folder from Kavelo.ini in the current
// directory and writes it back on exit. The command line may name a game
// folder for this run and the page, edition and item to open on.
#include <QApplication>
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "launch_options.h"
#include "res/strings.h"
#include "viewer_app.h"

namespace {
// Exit status for a command line that cannot be followed.
constexpr int kUsageError = 2;
}  // namespace

int main(int argc, char** argv) {
    // Qt takes its own options (-platform, -style, ...) out of argv first.
    QApplication qt(argc, argv);
    QApplication::setApplicationName(kavelo::ui::kApplicationName);
    QApplication::setApplicationVersion(kavelo::ui::kVersion);

    const std::vector<std::string> arguments(argv + 1, argv + argc);
    auto parsed = kavelo::viewer::ParseLaunchOptions(arguments);
    if (const auto* problem = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "kavelo: %s\n%s", problem->c_str(), kavelo::viewer::LaunchUsage("kavelo").c_str());
        return kUsageError;
    }
    auto& options = std::get<kavelo::viewer::LaunchOptions>(parsed);
    if (options.help) {
        std::fputs(kavelo::viewer::LaunchUsage("kavelo").c_str(), stdout);
        return 0;
    }
    kavelo::ui::CViewerApp app(kavelo::kSettingsFileName, std::move(options));
    return app.InitInstance() ? QApplication::exec() : 0;
}
