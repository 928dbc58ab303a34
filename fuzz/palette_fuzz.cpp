// Palette loading on a fuzzed .cgp file.
#include "fuzz_input.h"
#include "palette_files.h"

// Stores the input as fuzz.cgp in a scratch game folder and lists the palettes: whatever the
// bytes, one name must come back, with a full-size global palette whose entries 0 and 255 hold
// fixed colours.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kavelo;
    const auto root = fuzz::ScratchFolder() / "game";
    fuzz::WriteScratch(root / "BIN" / "PAL" / "fuzz.cgp", std::vector<std::uint8_t>(data, data + size));
    ArchiveTable table;
    GameFolder game(table);
    game.set_folder(NormaliseFolder(root.string()));
    Palette global;
    const auto names = ListPalettes(game, global);
    if (names.size() != 1 || global.size() != kFullPaletteSize) __builtin_trap();
    if (global[0] != kFixedColours[0] || global[255] != kFixedColours[31]) __builtin_trap();
    return 0;
}
