#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "seed_pixels.h"
#include "fuzz_input.h"
#include "picture_writer.h"
#include "sample_game.h"
#include "seeds.h"

namespace kavelo {

namespace {
std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

void WriteMoreSeeds(const std::filesystem::path& corpus, const std::filesystem::path& sample) {
    // Animations: each edition's four files; the fuzzer reads odd-sized
    // inputs as V3 and even-sized ones as Ex, so pad to the edition's parity.
    for (int set = 0; set < 4; ++set) {
        std::vector<std::vector<std::uint8_t>> parts;
        for (int kind : {2, 3, 0, 1})
            parts.push_back(ReadAll(sample / demo::kSampleArchiveNames[static_cast<std::size_t>(4 * set + kind)]));
        auto seed = fuzz::JoinParts(parts);
        const bool wantOdd = set >= 2;
        if ((seed.size() % 2 == 1) != wantOdd) seed.push_back(0);
        demo::WriteFile(corpus / "animation_fuzz" / ("edition" + std::to_string(set)), seed);
    }
    for (const auto& name : demo::kSamplePaletteNames)
        demo::WriteFile(corpus / "palette_fuzz" / name, ReadAll(sample / "BIN" / "PAL" / name));
    demo::WriteFile(corpus / "palette_fuzz" / "short", {1, 2, 3, 4});

    // LZW: the first byte picks the width, the rest are the indices.
    const auto sprite = fuzz::SeedPixels(64, 96, false);
    std::vector<std::uint8_t> seed = {63};
    seed.insert(seed.end(), sprite.begin(), sprite.end());
    demo::WriteFile(corpus / "lzw_roundtrip_fuzz" / "sprite", seed);
    const auto noise = fuzz::SeedPixels(100, 100, true);
    seed = {99};
    seed.insert(seed.end(), noise.begin(), noise.end());
    demo::WriteFile(corpus / "lzw_roundtrip_fuzz" / "noise", seed);
}

}  // namespace kavelo
