#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "picture_filter.h"

namespace kavelo::cli {

inline constexpr const char* kWhereHelp =
    "Only pictures whose fields match, e.g. \"width>=64 and height<32\", \"mapNumber=12000\", "
    "\"index=100..199 or paletteLength>0\", \"not passable=0\"";

// The --where filter, or nothing when the option was not given. A mistake
// is reported on err with the text and a mark under the place, and gives
// false.
bool ParseWhere(const std::string& text, bool given, std::optional<PictureFilter>& filter, std::ostream& err);

}  // namespace kavelo::cli
