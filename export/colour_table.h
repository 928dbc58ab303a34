#pragma once

#include <cstddef>
#include <cstdint>

#include "palette.h"

namespace kavelo {

// Entry i of the 256-colour table made from a palette: its own entry while
// it has one (a longer palette gives only its first 256), black after that.
inline std::uint32_t ColourTableEntry(const Palette& palette, std::size_t i) {
    return i < palette.size() ? palette[i] : 0;
}

}  // namespace kavelo
