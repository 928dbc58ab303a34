#include "texts.h"

#include <atomic>
#include <vector>

namespace kavelo::model {

namespace {
std::atomic<Translator> g_translator{nullptr};
}

void SetTranslator(Translator translator) { g_translator.store(translator); }

std::string Tr(const char* source) {
    Translator translator = g_translator.load();
    return translator ? translator(source) : std::string(source);
}

std::string FillIn(const std::string& pattern, std::initializer_list<std::string> args) {
    const std::vector<std::string> values(args);
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const auto n = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (n < values.size()) {
                out += values[n];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

}  // namespace kavelo::model
