#pragma once

#include <QCoreApplication>
#include <QString>
#include <string>

namespace kavelo::widgets {

// A text written in the code in Chinese, in the window's language. The
// texts are marked where they are defined, with
// QT_TRANSLATE_NOOP("kavelo", "..."); a text no table knows (a file name, a
// number, a text put together at run time) comes back as it is.
inline QString Translated(const std::string& source) {
    return source.empty() ? QString() : QCoreApplication::translate("kavelo", source.c_str());
}

}  // namespace kavelo::widgets
