/*
 * Looks up an import message in the three language tables; without a language, it uses the process
 * language at call time.
 */
#include "pack_messages.h"

namespace kavelo {

std::string MessageText(PackMessage code, const std::vector<std::string>& args, Language language) {
    return MessageTextIn<PackMessage>({kPackMessagesZhHans, kPackMessagesZhHant, kPackMessagesEn}, code, args, language);
}

std::string MessageText(PackMessage code, const std::vector<std::string>& args) {
    return MessageText(code, args, CurrentLanguage());
}

}  // namespace kavelo
