#include "palette_files.h"

#include <algorithm>
#include <system_error>

#include "archive_error.h"
#include "archive_file.h"
#include "native_path.h"
#include "path_match.h"

namespace kavelo {

namespace {

// A fixed colour as the table of the game's palettes lists it: red, green, blue.
constexpr std::uint32_t Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return PaletteEntry(blue, green, red);
}

}  // namespace

const std::array<std::uint32_t, 32> kFixedColours = {
    // Entries 0 to 15.
    Rgb(0, 0, 0),       Rgb(128, 0, 0),     Rgb(0, 128, 0),     Rgb(128, 128, 0),
    Rgb(0, 0, 128),     Rgb(128, 0, 128),   Rgb(0, 128, 128),   Rgb(192, 192, 192),
    Rgb(192, 220, 192), Rgb(166, 202, 240), Rgb(222, 0, 0),     Rgb(255, 95, 0),
    Rgb(255, 255, 160), Rgb(0, 95, 210),    Rgb(80, 210, 255),  Rgb(40, 225, 40),
    // Entries 240 to 255.
    Rgb(245, 195, 150), Rgb(225, 160, 95),  Rgb(195, 125, 70),  Rgb(155, 85, 30),
    Rgb(70, 65, 55),    Rgb(40, 35, 30),    Rgb(255, 251, 240), Rgb(160, 160, 164),
    Rgb(128, 128, 128), Rgb(255, 0, 0),     Rgb(0, 255, 0),     Rgb(255, 255, 0),
    Rgb(0, 0, 255),     Rgb(255, 0, 255),   Rgb(0, 255, 255),   Rgb(255, 255, 255),
};

namespace {

constexpr const char* kPaletteSubfolder = "PAL";
constexpr const char* kPalettePattern = "*.cgp";
constexpr std::size_t kFixedLowCount = 16;       // entries 0 to 15
constexpr std::size_t kFixedHighFirst = 240;     // entries 240 to 255
constexpr std::size_t kFileColoursFirst = 16;    // the file's colours fill 16 to 239

// A sub-folder of folder whose name matches without regard to case, or the
// name as written when there is none (so that a failure still names a path).
std::filesystem::path SubfolderNoCase(const std::filesystem::path& folder, const char* name) {
    if (auto found = FindNoCase(folder, name, true)) return *found;
    return folder / name;
}

}  // namespace

std::filesystem::path PaletteFolder(const GameFolder& game) {
    // Listing and loading both use this one folder. An empty setting means the
    // current directory, and a setting without its trailing separator (left
    // so by the settings page) names the same folder as the normalised one.
    const std::filesystem::path root = PathFromUtf8(NormaliseFolder(game.folder()));
    return SubfolderNoCase(SubfolderNoCase(root, kBinFolder), kPaletteSubfolder);
}

std::vector<std::string> ListPalettes(GameFolder& game, Palette& global) {
    std::vector<std::string> names;
    std::error_code error;
    const std::filesystem::path folder = PaletteFolder(game);
    std::filesystem::directory_iterator it(folder.empty() ? std::filesystem::path(".") : folder, error);
    if (!error) {
        for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
            if (error) break;
            const std::string name = Utf8FromPath(it->path().filename());
            // The game's file search ignores the letter case of the extension.
            if (!MatchesNoCase(kPalettePattern, name)) continue;
            std::error_code kindError;
            if (it->is_directory(kindError)) continue;
            names.push_back(name);
        }
    }
    if (names.empty()) {
        game.hints().Add(ArchiveMessage::NoPaletteFiles);
        return names;
    }
    std::sort(names.begin(), names.end());
    LoadPalette(game, names.front(), global);
    return names;
}

bool LoadPalette(GameFolder& game, const std::string& name, Palette& global) {
    const std::filesystem::path path = PaletteFolder(game) / name;
    ArchiveFile file;
    if (!file.Open(path)) {
        game.hints().Add(ArchiveMessage::PaletteOpenFailed, {NativeSeparators(Utf8FromPath(path))});
        return false;
    }
    // Only the first 672 bytes carry colours; the rest of the file is
    // ignored, so it is never read.
    std::array<std::uint8_t, kPaletteFileBytes> bytes{};
    std::size_t got = 0;
    try {
        got = file.ReadAt(0, bytes.data(), bytes.size());
    } catch (const ArchiveError&) {
        // A palette that opens but cannot be read is as unusable as one
        // that does not open, and is named the same way.
        game.hints().Add(ArchiveMessage::PaletteOpenFailed, {NativeSeparators(Utf8FromPath(path))});
        return false;
    }

    global.assign(kFullPaletteSize, 0);
    std::copy_n(kFixedColours.begin(), kFixedLowCount, global.begin());
    std::copy(kFixedColours.begin() + kFixedLowCount, kFixedColours.end(), global.begin() + kFixedHighFirst);
    // A file shorter than 672 bytes leaves the colours it does not wholly
    // cover black.
    for (std::size_t k = 0; k < kPaletteFileColours && 3 * k + 3 <= got; ++k)
        global[kFileColoursFirst + k] = PaletteEntry(bytes[3 * k], bytes[3 * k + 1], bytes[3 * k + 2]);
    return true;
}

std::array<std::uint32_t, kFullPaletteSize> FullColourTable(const Palette& palette) {
    std::array<std::uint32_t, kFullPaletteSize> table{};
    std::copy_n(palette.begin(), std::min(palette.size(), table.size()), table.begin());
    return table;
}

}  // namespace kavelo
