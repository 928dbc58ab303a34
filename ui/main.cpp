// kavelo: the window. Reads the game folder from Kavelo.ini in the current
// directory and writes it back on exit.
#include <QApplication>

#include "res/strings.h"
#include "viewer_app.h"

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    QApplication::setApplicationName(kavelo::ui::kApplicationName);
    QApplication::setApplicationVersion(kavelo::kVersion);
    kavelo::ui::CViewerApp app;
    return app.InitInstance() ? QApplication::exec() : 0;
}
