// GIF image data: our LZW encoder against giflib's on the same colour
// indices. giflib writes into memory through its writer callback; its file
// head (a few hundred bytes with the colour table) is part of its figure,
// a cost that is tiny next to encoding even the sprite.
#include <benchmark/benchmark.h>

#include <gif_lib.h>

#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

#include "bench_data.h"
#include "lzw.h"
#include "paired.h"

namespace kavelo::bench {
namespace {

struct LzwCase {
    int width;
    int height;
    std::vector<std::uint8_t> pixels;  // bottom row first
};

const LzwCase& Sprite() {
    static const LzwCase c{64, 96, SpritePixels(64, 96)};
    return c;
}
const LzwCase& Scene() {
    static const LzwCase c{640, 480, ScenePixels(640, 480)};
    return c;
}
const LzwCase& Noise() {
    static const LzwCase c{640, 480, NoisePixels(640, 480)};
    return c;
}

int AppendToVector(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// One picture through giflib: screen and image descriptors with an 8-bit
// colour table (so the same minimum code size of 8), then the rows from the
// top, as our encoder visits them.
void EncodeWithGiflib(const LzwCase& c, ColorMapObject* colours, std::vector<std::uint8_t>& out) {
    out.clear();
    int error = 0;
    GifFileType* gif = EGifOpen(&out, AppendToVector, &error);
    if (gif == nullptr) throw std::runtime_error("EGifOpen failed");
    bool ok = EGifPutScreenDesc(gif, c.width, c.height, 8, 0, colours) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, c.width, c.height, false, nullptr) == GIF_OK;
    for (int row = c.height; ok && row-- > 0;) {
        auto* line = const_cast<GifPixelType*>(c.pixels.data() + static_cast<std::size_t>(row) * c.width);
        ok = EGifPutLine(gif, line, c.width) == GIF_OK;
    }
    if (EGifCloseFile(gif, &error) != GIF_OK || !ok) throw std::runtime_error("giflib failed to encode");
}

// EncodeLzw and giflib on the same indices, side by side.
void RunEncoders(benchmark::State& state, const LzwCase& c) {
    ColorMapObject* colours = GifMakeMapObject(256, nullptr);
    std::vector<std::uint8_t> ours;
    std::vector<std::uint8_t> theirs;
    theirs.reserve(c.pixels.size() * 2);
    const auto pixels = static_cast<std::int64_t>(c.width) * c.height;
    RunRounds(state,
              {{"EncodeLzw",
                [&] {
                    EncodeLzw(c.width, c.height, c.pixels, ours);
                    benchmark::DoNotOptimize(ours.data());
                },
                pixels},
               {"giflib",
                [&] {
                    EncodeWithGiflib(c, colours, theirs);
                    benchmark::DoNotOptimize(theirs.data());
                },
                pixels}},
              {{"EncodeLzw", "giflib"}}, Clock::ThreadCpu, 200e-6);
    GifFreeMapObject(colours);
    state.counters["EncodeLzw_bytes"] = static_cast<double>(ours.size());
    state.counters["giflib_bytes"] = static_cast<double>(theirs.size());
}

void BM_LzwSprite(benchmark::State& state) { RunEncoders(state, Sprite()); }
void BM_LzwPicture(benchmark::State& state) { RunEncoders(state, Scene()); }
void BM_LzwNoise(benchmark::State& state) { RunEncoders(state, Noise()); }
BENCHMARK(BM_LzwSprite)->MinTime(1.0);
BENCHMARK(BM_LzwPicture)->MinTime(1.0);
BENCHMARK(BM_LzwNoise)->MinTime(1.0);

// The machine's own parallel speed-up at the time of the run: the same CPU
// work on one thread, and split over two threads at once. On a machine
// shared with other work the second core is not always free; the --jobs
// figures are to be read against this one.
void Spin(std::uint64_t steps) {
    std::uint64_t x = 88172645463325252ull;
    for (std::uint64_t i = 0; i < steps; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
    }
    benchmark::DoNotOptimize(x);
}

void BM_TwoCores(benchmark::State& state) {
    constexpr std::uint64_t kSteps = 40'000'000;
    RunRounds(state,
              {{"one", [&] { Spin(kSteps); }, 1},
               {"two",
                [&] {
                    std::thread other([&] { Spin(kSteps / 2); });
                    Spin(kSteps / 2);
                    other.join();
                },
                1}},
              {{"two", "one"}}, Clock::Wall, 0.0);
}
BENCHMARK(BM_TwoCores)->Iterations(9)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kavelo::bench
