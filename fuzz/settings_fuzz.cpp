// The settings file: whatever it holds, the folder is one line of text.
#include "catalogue.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kavelo;
    const auto file = fuzz::ScratchFolder() / "Kavelo.ini";
    fuzz::WriteScratch(file, std::vector<std::uint8_t>(data, data + size));
    ArchiveTable table;
    GameFolder game(table);
    game.ReadSettings(file);
    if (game.folder().find('\n') != std::string::npos || game.folder().find('\0') != std::string::npos)
        __builtin_trap();
    return 0;
}
