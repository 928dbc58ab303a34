#pragma once

#include <filesystem>

namespace kavelo {
// Seeds of the targets that need the palette, animation and GIF writers.
void WriteMoreSeeds(const std::filesystem::path& corpus, const std::filesystem::path& sample);
}
