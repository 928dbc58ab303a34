#include "pack_messages.h"

namespace kavelo {

namespace {
std::span<const MessageEntry<PackMessage>> TableFor(Language language) {
    switch (language) {
        case Language::SimplifiedChinese: return kPackMessagesZhHans;
        case Language::TraditionalChinese: return kPackMessagesZhHant;
        case Language::English: break;
    }
    return kPackMessagesEn;
}
}  // namespace

std::string MessageText(PackMessage code, const std::vector<std::string>& args, Language language) {
    const char* pattern = FindPattern(TableFor(language), code);
    if (pattern == nullptr) pattern = FindPattern(kPackMessagesZhHans, code);
    if (pattern == nullptr) return "#" + std::to_string(static_cast<int>(code));
    return FillMessage(pattern, args);
}

std::string MessageText(PackMessage code, const std::vector<std::string>& args) {
    return MessageText(code, args, CurrentLanguage());
}

}  // namespace kavelo
