#pragma once

#include <QIcon>

namespace kavelo::platform {

// Icons are resources of the program, looked up by id; the program installs
// the function that makes them.
using IconLoader = QIcon (*)(int id);
void SetIconLoader(IconLoader loader);
// An empty icon for unknown ids or before a loader is installed.
QIcon LoadIcon(int id);

}  // namespace kavelo::platform

#include <string>

namespace kavelo::platform {

// The title of message boxes that have none of their own.
void SetApplicationName(const std::string& name);
std::string ApplicationName();

}  // namespace kavelo::platform
