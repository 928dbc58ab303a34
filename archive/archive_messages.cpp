/*
 * Renders message codes as text through one shared template that is given all three language
 * tables.
 */
#include "archive_messages.h"

namespace kavelo {

std::string MessageText(ArchiveMessage code, const std::vector<std::string>& args, Language language) {
    return MessageTextIn<ArchiveMessage>({kArchiveMessagesZhHans, kArchiveMessagesZhHant, kArchiveMessagesEn}, code, args, language);
}

std::string MessageText(ArchiveMessage code, const std::vector<std::string>& args) {
    // The language is read at each call; text built earlier keeps its own.
    return MessageText(code, args, CurrentLanguage());
}

}  // namespace kavelo
