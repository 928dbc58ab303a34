/*
 * Gives MessageTextIn the three language tables, simplified Chinese, traditional Chinese, then
 * English; a call without a language takes the current one.
 */
#include "compare_messages.h"

namespace kavelo {

std::string MessageText(CompareMessage code, const std::vector<std::string>& args, Language language) {
    return MessageTextIn<CompareMessage>({kCompareMessagesZhHans, kCompareMessagesZhHant, kCompareMessagesEn}, code, args, language);
}

std::string MessageText(CompareMessage code, const std::vector<std::string>& args) {
    return MessageText(code, args, CurrentLanguage());
}

}  // namespace kavelo
