#include "export_messages.h"

namespace kavelo {

namespace {
std::span<const MessageEntry<ExportMessage>> TableFor(Language language) {
    switch (language) {
        case Language::SimplifiedChinese: return kExportMessagesZhHans;
        case Language::TraditionalChinese: return kExportMessagesZhHant;
        case Language::English: break;
    }
    return kExportMessagesEn;
}
}  // namespace

std::string MessageText(ExportMessage code, const std::vector<std::string>& args, Language language) {
    const char* pattern = FindPattern(TableFor(language), code);
    // A text missing from one table (the tests forbid it) falls back to the
    // original one rather than to nothing.
    if (pattern == nullptr) pattern = FindPattern(kExportMessagesZhHans, code);
    if (pattern == nullptr) return "#" + std::to_string(static_cast<int>(code));
    return FillMessage(pattern, args);
}

std::string MessageText(ExportMessage code, const std::vector<std::string>& args) {
    return MessageText(code, args, CurrentLanguage());
}

}  // namespace kavelo
