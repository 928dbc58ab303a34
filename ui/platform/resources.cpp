/*
 * Keeps two program-wide settings, the icon loader and the application name, each with a fallback
 * while unset: an empty icon, and the name Qt holds.
 */
#include "resources.h"

#include <QCoreApplication>

namespace kavelo::platform {

namespace {
IconLoader iconLoader = nullptr;
std::string applicationName;
}  // namespace

void SetIconLoader(IconLoader loader) {
    iconLoader = loader;
}

QIcon LoadIcon(int id) {
    return iconLoader != nullptr ? iconLoader(id) : QIcon();
}

void SetApplicationName(const std::string& name) {
    applicationName = name;
}

std::string ApplicationName() {
    return applicationName.empty() ? QCoreApplication::applicationName().toStdString() : applicationName;
}

}  // namespace kavelo::platform
