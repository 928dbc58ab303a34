#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace kavelo::bench {

// A character-like sprite: transparent margins, short runs of a few to a
// few dozen bytes, some single-pixel detail. Bottom row first.
std::vector<std::uint8_t> SpritePixels(int width, int height);
// A picture of long runs (a map of large flat areas).
std::vector<std::uint8_t> LargeRunPixels(int width, int height);
// Deterministic noise: the worst case for run-length and LZW coding.
std::vector<std::uint8_t> NoisePixels(int width, int height);

struct SampleInstallation {
    std::filesystem::path root;
};
// A sample installation written once per process into a temporary folder
// (scale from KAVELO_BENCH_SCALE, default 20) and removed at exit.
const SampleInstallation& ScaledSample();

}  // namespace kavelo::bench
