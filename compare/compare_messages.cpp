#include "compare_messages.h"

namespace kavelo {

namespace {
std::span<const MessageEntry<CompareMessage>> TableFor(Language language) {
    switch (language) {
        case Language::SimplifiedChinese: return kCompareMessagesZhHans;
        case Language::TraditionalChinese: return kCompareMessagesZhHant;
        case Language::English: break;
    }
    return kCompareMessagesEn;
}
}  // namespace

std::string MessageText(CompareMessage code, const std::vector<std::string>& args, Language language) {
    const char* pattern = FindPattern(TableFor(language), code);
    if (pattern == nullptr) pattern = FindPattern(kCompareMessagesZhHans, code);
    if (pattern == nullptr) return "#" + std::to_string(static_cast<int>(code));
    return FillMessage(pattern, args);
}

std::string MessageText(CompareMessage code, const std::vector<std::string>& args) {
    return MessageText(code, args, CurrentLanguage());
}

}  // namespace kavelo
