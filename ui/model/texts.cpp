/*
 * Routes text lookups through one process-wide translator pointer, and hands placeholder filling
 * to FillMessage.
 */
#include "texts.h"

#include <atomic>
#include <vector>

#include "message_table.h"

namespace kavelo::model {

namespace {
std::atomic<Translator> g_translator{nullptr};
}

void SetTranslator(Translator translator) { g_translator.store(translator); }

std::string Tr(const char* source) {
    // Read once, so the pointer tested is the one called even if SetTranslator runs meanwhile.
    Translator translator = g_translator.load();
    return translator ? translator(source) : std::string(source);
}

std::string FillIn(const std::string& pattern, std::initializer_list<std::string> args) {
    return FillMessage(pattern, std::vector<std::string>(args));
}

}  // namespace kavelo::model
