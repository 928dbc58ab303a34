#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue.h"
#include "palette.h"

namespace kavelo {

// Entries 0-15 and 240-255 of every global palette, whatever the file holds.
extern const std::array<std::uint32_t, 32> kFixedColours;
inline constexpr std::size_t kPaletteFileColours = 224;
inline constexpr std::size_t kPaletteFileBytes = 3 * kPaletteFileColours;  // 672; the rest is ignored

// The folder of the palette files: the game folder's BIN/PAL, letter case
// of BIN and PAL ignored.
std::filesystem::path PaletteFolder(const GameFolder& game);

// The names of the palette files (*.cgp) in sorted order. With none, adds
// "未找到调色板文件" to the HintLog and leaves the global palette as it is;
// otherwise loads the first as the global palette.
std::vector<std::string> ListPalettes(GameFolder& game, Palette& global);

// Builds the global palette from the named file. On failure adds the full
// path + "打开失败" to the HintLog, leaves the palette unchanged and
// returns false.
bool LoadPalette(GameFolder& game, const std::string& name, Palette& global);

// Picks the palette that colours an image: its own (or hidden) one when that
// has an entry, else the global palette.
inline const Palette& ChoosePalette(const Palette& own, const Palette& global) {
    return own.empty() ? global : own;
}

// The first 256 entries of a palette, black where it has none.
std::array<std::uint32_t, kFullPaletteSize> FullColourTable(const Palette& palette);

}  // namespace kavelo
