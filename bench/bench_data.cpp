#include "bench_data.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "sample_game.h"

namespace kavelo::bench {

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
            const auto colour = static_cast<std::uint8_t>(16 + (seed >> 8) % 224);
            for (int i = 0; i < run && x < width - margin; ++i, ++x) pixels[static_cast<std::size_t>(y * width + x)] = colour;
        }
    }
    return pixels;
}

std::vector<std::uint8_t> LargeRunPixels(int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint8_t>(16 + (x / 160 + y / 120) * 16);
    return pixels;
}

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
struct ScaledSampleHolder {
    SampleInstallation sample;
    ScaledSampleHolder(const char* name, int scale) {
        demo::SampleOptions options;
        options.scale = scale < 1 ? 1 : scale;
        sample.root = std::filesystem::temp_directory_path() /
                      ("kavelo-bench-" + std::string(name) + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(sample.root);
        demo::WriteSampleGame(sample.root, options);
    }
    ~ScaledSampleHolder() {
        std::error_code error;
        std::filesystem::remove_all(sample.root, error);
    }
};
}  // namespace

const SampleInstallation& ScaledSample() {
    const char* env = std::getenv("KAVELO_BENCH_SCALE");
    static ScaledSampleHolder holder("sample", env != nullptr ? std::atoi(env) : 20);
    return holder.sample;
}

const SampleInstallation& BatchSample() {
    static ScaledSampleHolder holder("batch", kBatchSampleScale);
    return holder.sample;
}

}  // namespace kavelo::bench
