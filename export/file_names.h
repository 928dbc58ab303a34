#pragma once

#include <cstdint>
#include <string>

#include "data_set.h"

namespace kavelo {

// Names of exported files, without extension: the fields follow each other
// with no separator, and a zero-padded width is a minimum, so wider numbers
// are written in full. The folder ends with a separator unless it is empty
// (names then lie in the current folder).

// folder, prefix, DataSet, physical number: "%s%s%d%06d".
std::string PictureBaseName(const std::string& folder, const std::string& prefix, DataSet set, std::int32_t number);
// folder, prefix, DataSet, absolute record number, direction, action:
// "%s%s%d%03d%d%02d".
std::string AnimationBaseName(const std::string& folder, const std::string& prefix, DataSet set,
                              std::int32_t record, std::int32_t direction, std::int32_t action);
// One BMP per run: the animation's name and the run index, "%s%03d".
std::string RunBaseName(const std::string& animationBaseName, std::int32_t run);

}  // namespace kavelo
