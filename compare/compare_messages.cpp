#include "compare_messages.h"

namespace kavelo {

std::string MessageText(CompareMessage code, const std::vector<std::string>& args, Language language) {
    const char* pattern = FindPattern(language == Language::Chinese ? kCompareMessagesZh : kCompareMessagesEn, code);
    if (pattern == nullptr) pattern = FindPattern(kCompareMessagesZh, code);
    if (pattern == nullptr) return "#" + std::to_string(static_cast<int>(code));
    return FillMessage(pattern, args);
}

std::string MessageText(CompareMessage code, const std::vector<std::string>& args) {
    return MessageText(code, args, CurrentLanguage());
}

}  // namespace kavelo
