#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "picture_filter.h"

namespace kavelo::cli {

// The help of --where for pictures, in the process language.
std::string WhereHelp();

// The --where filter, or nothing when the option was not given. A mistake
// is reported on err with the text and a mark under the place, and gives
// false.
// With a status, the filter takes the field "status" from it.
bool ParseWhere(const std::string& text, bool given, std::optional<PictureFilter>& filter, std::ostream& err,
                const FilterStatus* status = nullptr);

}  // namespace kavelo::cli
