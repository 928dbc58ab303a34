#include "archive_messages.h"

namespace kavelo {

namespace {
std::span<const MessageEntry<ArchiveMessage>> TableFor(Language language) {
    switch (language) {
        case Language::SimplifiedChinese: return kArchiveMessagesZhHans;
        case Language::TraditionalChinese: return kArchiveMessagesZhHant;
        case Language::English: break;
    }
    return kArchiveMessagesEn;
}
}  // namespace

std::string MessageText(ArchiveMessage code, const std::vector<std::string>& args, Language language) {
    const char* pattern = FindPattern(TableFor(language), code);
    // A text missing from one table (the tests forbid it) falls back to the
    // original one rather than to nothing.
    if (pattern == nullptr) pattern = FindPattern(kArchiveMessagesZhHans, code);
    if (pattern == nullptr) return "#" + std::to_string(static_cast<int>(code));
    return FillMessage(pattern, args);
}

std::string MessageText(ArchiveMessage code, const std::vector<std::string>& args) {
    return MessageText(code, args, CurrentLanguage());
}

}  // namespace kavelo
