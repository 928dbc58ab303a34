// The PNG and BMP reader of the import and the colour check after it: any
// bytes end in a picture or a PackError, never a crash, a hang or an
// allocation beyond the size limit. A picture read maps to colour indices
// with --nearest always, and without it to the same indices or an error.
#include <cstdint>
#include <span>
#include <vector>

#include "image_file.h"
#include "pack_error.h"
#include "picture_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kavelo::ImageFile image;
    try {
        image = kavelo::DecodeImageFile(std::span<const std::uint8_t>(data, size), "fuzz");
    } catch (const kavelo::PackError&) {
        return 0;
    }
    const std::size_t pixels = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    if (pixels == 0 || (image.indexed ? image.indices.size() : image.colours.size()) != pixels) __builtin_trap();
    // A palette of a few colours, duplicates included, as own palettes are.
    kavelo::Palette palette = {0, 0x102030, 0xFFFFFF, 0x102030, 0x00FF00};
    const auto nearest = kavelo::MapColours(image, palette, true, "fuzz");
    if (nearest.indices.size() != pixels) __builtin_trap();
    for (const std::uint8_t index : nearest.indices)
        if (index >= palette.size() && !image.indexed) __builtin_trap();
    try {
        const auto exact = kavelo::MapColours(image, palette, false, "fuzz");
        if (exact.indices != nearest.indices || nearest.nearestPixels != 0) __builtin_trap();
    } catch (const kavelo::PackError&) {
        if (nearest.nearestPixels == 0) __builtin_trap();
    }
    return 0;
}
