#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace kavelo::bench {

// A character-like sprite: transparent margins, short runs of a few to a
// few dozen bytes, some single-pixel detail. Bottom row first.
std::vector<std::uint8_t> SpritePixels(int width, int height);
// A picture of long runs (a map of large flat areas).
std::vector<std::uint8_t> LargeRunPixels(int width, int height);
// A 640 × 480 scene: flat ground of a few colours with speckled texture,
// and sprites scattered over it.
std::vector<std::uint8_t> ScenePixels(int width, int height);
// Deterministic noise: the worst case for run-length and LZW coding.
std::vector<std::uint8_t> NoisePixels(int width, int height);

struct SampleInstallation {
    std::filesystem::path root;
};
// A sample installation written once per process into a temporary folder
// (scale from KAVELO_BENCH_SCALE, default 20) and removed at exit.
const SampleInstallation& ScaledSample();
// A larger installation for the batch export, written once per process: a
// few thousand pictures and animations in every edition.
const SampleInstallation& BatchSample();
inline constexpr int kBatchSampleScale = 1250;  // 15 000 pictures and 5 000 animations per edition
// An installation whose base edition looks like a real one to the
// compressors: textured map tiles, shaded sprites of many sizes, and every
// few dozen pictures a 640 × 480 background (a painted, dithered scene or a
// map-like one with sprites on it), the backgrounds about two thirds of the
// pixels. Written once per process; the other editions are the sample's.
const SampleInstallation& RealisticSample();
inline constexpr int kRealisticRounds = 50;  // 41 pictures a round, one of them a background

// An installation whose base edition has basePictures pictures (and the
// sample's damaged records after them), written once per process and
// count by the writers of kavelo-demo --pictures, removed at exit.
const std::filesystem::path& InstallationWithPictures(int basePictures);

// A duration in milliseconds.
inline double Milliseconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The CPU time of the calling thread in milliseconds: what a thread itself
// spent, without the time other programs on a busy machine took from it.
double ThreadCpuMs();

}  // namespace kavelo::bench
