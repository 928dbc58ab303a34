#include "seeds.h"

namespace kavelo {
void WriteMoreSeeds(const std::filesystem::path&, const std::filesystem::path&) {}
}
