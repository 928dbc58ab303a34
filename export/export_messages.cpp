/*
 * Hands the three language tables to MessageTextIn to produce a message; a call without a language
 * uses the current one.
 */
#include "export_messages.h"

namespace kavelo {

std::string MessageText(ExportMessage code, const std::vector<std::string>& args, Language language) {
    return MessageTextIn<ExportMessage>({kExportMessagesZhHans, kExportMessagesZhHant, kExportMessagesEn}, code, args, language);
}

std::string MessageText(ExportMessage code, const std::vector<std::string>& args) {
    return MessageText(code, args, CurrentLanguage());
}

}  // namespace kavelo
