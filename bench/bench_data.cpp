/*
 * Makes deterministic pixel patterns and whole sample game folders for benchmarks to read. The
 * pixel functions fill width × height buffers of palette indices from fixed or given seeds, so
 * repeated runs of one build work on the same data. The folders are written under the temporary
 * directory when first asked for, shared through function-local statics for the rest of the
 * process, and deleted when those statics are destroyed at exit. The first call therefore carries
 * the cost of writing a folder, and later calls only return a reference to it.
 */
#include "bench_data.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#include "picture_writer.h"
#include "sample_game.h"

namespace kavelo::bench {

// Each row is filled run by run between margins of 4 to 12 pixels that stay 0, so both transparent
// edges and short colour runs occur. Row 0 has a margin of 4, row 1 of 11, row 2 of 9. A row no
// wider than its two margins stays entirely 0.
std::vector<std::uint8_t> SpritePixels(int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height), 0);
    std::uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        const int margin = 4 + (y * 7) % 9;
        int x = margin;
        while (x < width - margin) {
            seed = seed * 1103515245u + 12345u;
            // Runs of one colour, 3 to 40 pixels long.
            const int run = 3 + static_cast<int>((seed >> 16) % 38);
            // The result lies in 16 to 239 and is never 0, so a zero in the finished buffer can
            // only be margin. ScenePixels relies on this when it lays the sprite over a
            // background.
            const auto colour = static_cast<std::uint8_t>(16 + (seed >> 8) % 224);
            for (int i = 0; i < run && x < width - margin; ++i, ++x) pixels[static_cast<std::size_t>(y * width + x)] = colour;
        }
    }
    return pixels;
}

// Blocks of 160 × 120 share one colour, giving rows with very long runs. At 640 × 480 the block
// sums go from 0 to 6, hence colours 16 to 112 in steps of 16.
std::vector<std::uint8_t> LargeRunPixels(int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint8_t>(16 + (x / 160 + y / 120) * 16);
    return pixels;
}

// The width must exceed 64 and the height 96, because the sprite positions are taken modulo the
// remaining space.
std::vector<std::uint8_t> ScenePixels(int width, int height) {
    std::vector<std::uint8_t> pixels = LargeRunPixels(width, height);
    std::uint32_t seed = 24680;
    // Texture: a speckle of a neighbouring shade on about one pixel in six.
    for (auto& p : pixels) {
        seed = seed * 1103515245u + 12345u;
        if ((seed >> 16) % 6 == 0) p = static_cast<std::uint8_t>(p + 1 + (seed >> 8) % 3);
    }
    const int spriteWidth = 64;
    const int spriteHeight = 96;
    const std::vector<std::uint8_t> sprite = SpritePixels(spriteWidth, spriteHeight);
    for (int k = 0; k < 12; ++k) {
        // The multipliers spread the twelve copies while keeping each one inside the picture: at
        // 640 × 480, k = 3 gives left = 633 % 576 = 57 and bottom = 411 % 384 = 27.
        const int left = (k * 211) % (width - spriteWidth);
        const int bottom = (k * 137) % (height - spriteHeight);
        for (int y = 0; y < spriteHeight; ++y)
            for (int x = 0; x < spriteWidth; ++x) {
                const std::uint8_t p = sprite[static_cast<std::size_t>(y * spriteWidth + x)];
                if (p != 0) pixels[static_cast<std::size_t>((bottom + y) * width + left + x)] = p;
            }
    }
    return pixels;
}

// A xorshift generator gives almost no runs, the opposite extreme to LargeRunPixels. Its seed must
// not be 0, since shifts and xors would then yield 0 for ever. Index 0 can occur here like any
// other value.
std::vector<std::uint8_t> NoisePixels(int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
    std::uint32_t seed = 987654321u;
    for (auto& p : pixels) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        p = static_cast<std::uint8_t>(seed);
    }
    return pixels;
}

namespace {

// Colour index of shade s (0 dark to 15 light) of hue h (0 to 13) in the
// sample palettes.
std::uint8_t Shade(int hue, int shade) {
    // Without the clamp a shade would spill into the next hue: hue 3 with shade 17 gives 79, where
    // 81 would belong to hue 4.
    return static_cast<std::uint8_t>(16 + hue * 16 + std::clamp(shade, 0, 15));
}

struct Random {
    std::uint32_t state;
    std::uint32_t Next() {
        state = state * 1103515245u + 12345u;
        // The low bits of this kind of generator repeat after short periods, so only the upper 16
        // are handed out.
        return state >> 16;
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }
};

// A map tile 64 × 47: a diamond of ground whose pixels scatter over a few
// neighbouring shades, as painted ground does.
std::vector<std::uint8_t> TexturedTile(int seed) {
    constexpr int width = 64, height = 47;
    std::vector<std::uint8_t> pixels(width * height, 0);
    Random random{static_cast<std::uint32_t>(seed) * 7919u + 1u};
    const int hue = seed % 4;  // grass, earth, stone, water
    for (int y = 0; y < height; ++y) {
        // The half width grows to the middle row and shrinks again: row 0 gives 0 and stays empty,
        // row 23 gives 23 * 64 / 47 = 31 and fills x from 1 to 62.
        const int half = (y <= height / 2 ? y : height - 1 - y) * width / height;
        for (int x = width / 2 - half; x < width / 2 + half; ++x) {
            const int shade = 6 + random.Below(4) + (random.Below(8) == 0 ? 3 : 0);
            pixels[static_cast<std::size_t>(y * width + x)] = Shade(hue, shade);
        }
    }
    return pixels;
}

// A figure or object: a rounded silhouette on a transparent ground, bands of
// different hues (head, clothes, legs), shaded from light on the left to
// dark on the right with a little dither, and a dark outline.
std::vector<std::uint8_t> ShadedSprite(int width, int height, int seed) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height), 0);
    Random random{static_cast<std::uint32_t>(seed) * 104729u + 7u};
    const int hues[3] = {7 + seed % 2, 8 + seed % 3, 4 + seed % 3};
    for (int y = 0; y < height; ++y) {
        const double t = (y + 0.5) / height;
        const double bulge = std::sin(t * 3.14159) * (0.75 + 0.2 * std::sin(t * 17.0 + seed));
        // The bulge stays below 0.95, which keeps the silhouette inside the row; a width of 64
        // gives at most 29 pixels either side of the middle.
        const int half = static_cast<int>(bulge * (width / 2 - 1));
        const int left = width / 2 - half, right = width / 2 + half;
        const int hue = hues[std::min(2, static_cast<int>(t * 3))];
        for (int x = left; x < right; ++x) {
            std::uint8_t colour;
            if (x == left || x == right - 1) {
                colour = Shade(12, 2);
            } else {
                // Multiplying before dividing keeps the integer gradient from collapsing to 0. It
                // falls from at most 13 to 5, and the dither of one shade either way stays within
                // 4 to 14.
                const int light = 13 - 9 * (x - left) / std::max(1, right - left);
                colour = Shade(hue, light + random.Below(3) - 1);
            }
            // Bottom row first, as the archives store pictures.
            pixels[static_cast<std::size_t>((height - 1 - y) * width + x)] = colour;
        }
    }
    return pixels;
}

// A painted 640 × 480 background: large soft areas of a few hues (sky,
// hills, ground, water), shaded smoothly and dithered into the palette's
// sixteen shades a hue, as pictures reduced to 256 colours are.
std::vector<std::uint8_t> PaintedBackground(int width, int height, int seed) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
    Random random{static_cast<std::uint32_t>(seed) * 31337u + 3u};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double fx = x / 640.0, fy = y / 480.0;
            const double ridge = 0.35 + 0.08 * std::sin(fx * 9.0 + seed) + 0.04 * std::sin(fx * 23.0);
            const int hue = fy < ridge ? 3 : (fy < ridge + 0.25 ? 0 : (fy < 0.8 ? 1 : 5));
            const double light = 7.5 + 4.0 * std::sin(fx * 5.0 + fy * 3.0 + seed) + 2.5 * std::sin(fx * 17.0 - fy * 11.0);
            // The light lies between 1 and 14 and the dither adds -1.25 to 1.225, so truncation
            // already lands in 0 to 15.
            const int shade = static_cast<int>(light + (random.Below(100) - 50) / 40.0);
            pixels[static_cast<std::size_t>((height - 1 - y) * width + x)] = Shade(hue, shade);
        }
    }
    return pixels;
}

struct ScaledSampleHolder {
    SampleInstallation sample;
    ScaledSampleHolder(const char* name, int scale) {
        demo::SampleOptions options;
        options.scale = scale < 1 ? 1 : scale;
        // The process id keeps concurrent runs apart. Within one process every holder needs its
        // own name, or the later one would wipe the earlier one's folder.
        sample.root = std::filesystem::temp_directory_path() /
                      ("kavelo-bench-" + std::string(name) + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(sample.root);
        demo::WriteSampleGame(sample.root, options);
    }
    // The sample at scale 1, whose base edition's pictures are then
    // replaced by realistic ones.
    explicit ScaledSampleHolder(const char* name) : ScaledSampleHolder(name, 1) {
        const std::vector<std::pair<int, int>> sprites = {{32, 48}, {48, 64}, {64, 96}, {80, 112}, {96, 128},
                                                          {40, 40}, {128, 96}, {24, 32}};
        const std::vector<std::pair<int, int>> objects = {{96, 160}, {160, 128}, {72, 64}, {120, 200}};
        const std::vector<std::uint8_t> backgrounds[4] = {
            PaintedBackground(640, 480, 1), ScenePixels(640, 480), PaintedBackground(640, 480, 2),
            PaintedBackground(640, 480, 3)};
        demo::PictureArchiveWriter writer;
        for (int round = 0; round < kRealisticRounds; ++round) {
            // A round uses 41 consecutive numbers from its own hundred, so round 2 covers 200 to
            // 240. The lambda advances the number, which makes the order of the add calls part of
            // the result.
            std::int32_t number = round * 100;
            auto add = [&](int width, int height, const std::vector<std::uint8_t>& pixels) {
                writer.Add(demo::MakeInfo(number++, width, height, -width / 2, -height + 8),
                           demo::MakePictureRecord(1, pixels));
            };
            for (int k = 0; k < 16; ++k) add(64, 47, TexturedTile(round * 16 + k));
            for (int k = 0; k < 16; ++k) {
                const auto [w, h] = sprites[static_cast<std::size_t>(k) % sprites.size()];
                add(w, h, ShadedSprite(w, h, round * 16 + k));
            }
            for (int k = 0; k < 8; ++k) {
                const auto [w, h] = objects[static_cast<std::size_t>(k) % objects.size()];
                // Seeds from 1000 upwards keep the objects' shapes and dither apart from those of
                // the figures in the early rounds.
                add(w, h, ShadedSprite(w, h, 1000 + round * 8 + k));
            }
            add(640, 480, backgrounds[round % 4]);
        }
        // Must follow the delegated constructor, which writes the complete sample whose first two
        // archives are replaced here.
        writer.Save(sample.root / demo::kSampleArchiveNames[0], sample.root / demo::kSampleArchiveNames[1]);
    }
    ~ScaledSampleHolder() {
        // The overload with an error code keeps a failed deletion from throwing out of a
        // destructor.
        std::error_code error;
        std::filesystem::remove_all(sample.root, error);
    }
};
}  // namespace

const std::filesystem::path& InstallationWithPictures(int basePictures) {
    struct Holder {
        std::filesystem::path root;
        explicit Holder(int count) {
            root = std::filesystem::temp_directory_path() /
                   ("kavelo-bench-pictures-" + std::to_string(::getpid()) + "-" + std::to_string(count));
            std::filesystem::remove_all(root);
            demo::SampleOptions options;
            options.basePictures = count;
            demo::WriteSampleGame(root, options);
        }
        ~Holder() {
            std::error_code error;
            std::filesystem::remove_all(root, error);
        }
    };
    static std::map<int, std::unique_ptr<Holder>> holders;
    // A new count first gets an empty pointer. If building the holder throws, the entry stays
    // empty and the next call tries again.
    auto& holder = holders[basePictures];
    if (!holder) holder = std::make_unique<Holder>(basePictures);
    return holder->root;
}

// Counts only processor time of the calling thread, so waiting and work on other threads are left
// out. Only the difference between two calls on the same thread is meaningful.
double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

const SampleInstallation& ScaledSample() {
    const char* env = std::getenv("KAVELO_BENCH_SCALE");
    // The scale is fixed by the first call; later changes to the variable have no effect. Text
    // that is not a number reads as 0, which the holder raises to 1.
    static ScaledSampleHolder holder("sample", env != nullptr ? std::atoi(env) : 20);
    return holder.sample;
}

const SampleInstallation& BatchSample() {
    static ScaledSampleHolder holder("batch", kBatchSampleScale);
    return holder.sample;
}

const SampleInstallation& RealisticSample() {
    static ScaledSampleHolder holder("realistic");
    return holder.sample;
}

}  // namespace kavelo::bench
