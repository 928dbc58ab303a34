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

    // Filters: the examples of the help text, every construct, and mistakes.
    const char* filters[] = {
        "mapNumber=12000",
        "width>=64 and height<32",
        "index=100..199 or paletteLength>0",
        "not passable=0",
        "(offsetX=-32..-1 or offsetY!=0x10) and not (version<2 or dataLength<=16)",
        "Number=0x7FFFFFFF OR footprintEast>-128 AND footprintSouth<127",
        "width=5..3",
        "heigth<3",
        "(width=1",
        "width=12abc and",
    };
    int k = 0;
    for (const char* filter : filters) {
        const std::string text = filter;
        demo::WriteFile(corpus / "filter_fuzz" / ("filter" + std::to_string(k++)),
                        std::vector<std::uint8_t>(text.begin(), text.end()));
    }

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
