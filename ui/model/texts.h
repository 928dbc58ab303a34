#pragma once

#include <initializer_list>
#include <string>

// Texts the window shows are written in Chinese in the code and translated
// by the window's translation tables. The models do not know Qt: they mark
// their texts with QT_TRANSLATE_NOOP("kavelo", "...") so that the tools
// collect them, and pass them through Tr(), which asks the translator the
// window installed (none in tests: the Chinese text is returned).
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif

namespace kavelo::model {

using Translator = std::string (*)(const char* source);

// Installs the window's translator; nullptr restores the source texts.
void SetTranslator(Translator translator);

// The text in the window's language.
std::string Tr(const char* source);

// Replaces %1 .. %9 in pattern by the arguments, in one pass, so that an
// argument containing "%2" is never expanded itself.
std::string FillIn(const std::string& pattern, std::initializer_list<std::string> args);

}  // namespace kavelo::model
