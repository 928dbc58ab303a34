#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kavelo::demo {

// The archive file names of the sample installation, relative to its root,
// in archive-table order. Some differ in letter case from the game's
// patterns, as on a Windows installation copied to another system.
extern const std::vector<std::string> kSampleArchiveNames;

// Palette file names under BIN/PAL, in sorted order.
extern const std::vector<std::string> kSamplePaletteNames;

// A .cgp palette file: 224 colours (blue, green, red) for entries 16 to 239.
std::vector<std::uint8_t> MakePaletteFile(int variant);

struct SampleOptions {
    int scale = 1;  // multiplies the number of pictures and animations
    // At least this many pictures in the base edition (0: as the scale
    // gives). The rounds added for them give their map tiles map numbers
    // from 10000 on, four per round, so that a filter finds single ones.
    int basePictures = 0;
    // Of the map tiles of those added rounds, this many (spread evenly)
    // are drawn differently: two installations alike but for this make an
    // update to compare.
    int redrawnTiles = 0;
};

// Writes a complete sample installation under root: the sixteen archive
// files of the four editions and a few palettes. Every edition has a few
// animations (stand, walk and attack in eight directions); Base starts with
// the 2375 index records the viewer never offers; the V3 pictures from 3840
// on hold the hidden palettes of half of the V3 and Puk2 animations, and
// those editions mirror some directions. Deterministic.
void WriteSampleGame(const std::filesystem::path& root, const SampleOptions& options = {});

}  // namespace kavelo::demo
