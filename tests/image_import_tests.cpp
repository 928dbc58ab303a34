/*
 * Checks the way back from PNG and BMP files to palette indices, and the reading of picture names.
 * Files are produced in memory or in a temporary folder, by the export writers, by libpng or byte
 * by byte, then decoded into an ImageFile with its top row first. MapColours turns that into
 * indices with the bottom row first, which is why expected values swap the rows. Damaged or
 * unsuitable files have to end in a PackError with a particular code and the file's name.
 */
#include <gtest/gtest.h>

#include <png.h>

#include <cstring>
#include <stdexcept>

#include "bmp.h"
#include "image_file.h"
#include "pack_error.h"
#include "picture_import.h"
#include "png_writer.h"
#include "test_support.h"

namespace kavelo {
namespace {

using test::Bytes;

// A global palette with the quirks of real ones: entry 0 black, and black
// again at 5 and 6, so that a colour alone does not say its index.
Palette TestPalette() {
    Palette palette(256);
    // The arguments run blue, green, red, so entry k has blue k, green 255 - k and red 40. Apart
    // from the black entries set below, each colour occurs once and its blue value tells its
    // index.
    for (std::size_t k = 0; k < 256; ++k)
        palette[k] = PaletteEntry(static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(255 - k), 40);
    palette[0] = palette[5] = palette[6] = 0;
    return palette;
}
constexpr std::uint32_t kRgb7 = (40u << 16) | (248u << 8) | 7;  // TestPalette()[7] as 0xRRGGBB

FileColour Colour(std::uint32_t rgb, std::uint8_t alpha = 255) {
    // The narrowing casts keep the lowest byte, so each shift selects one of the three parts.
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb), alpha};
}

void Append(png_structp png, png_bytep data, png_size_t length) {
    // libpng hands back the pointer given to png_set_write_fn, here the vector that collects the
    // file. The type is lost on the way, so both places have to agree on it.
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A true-colour PNG through libpng, rows from the top; with alpha or not.
// rows 0 writes the header alone, for sizes no test could hold.
std::vector<std::uint8_t> RgbPng(std::uint32_t width, std::uint32_t height, const std::vector<FileColour>& colours,
                                 bool alpha) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handler given, libpng reports a failure by jumping back to this point, where
    // it becomes an exception. This has to stand before the first call that writes.
    if (setjmp(png_jmpbuf(png))) throw std::runtime_error("libpng failed");
    png_set_write_fn(png, &out, Append, nullptr);
    png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Without colours the file ends after its header. The closing call is left out as well, since
    // libpng treats an end without image data as an error.
    if (!colours.empty()) {
        std::vector<png_byte> row;
        for (std::uint32_t y = 0; y < height; ++y) {
            row.clear();
            for (std::uint32_t x = 0; x < width; ++x) {
                const FileColour& c = colours[y * width + x];
                row.insert(row.end(), {c.red, c.green, c.blue});
                if (alpha) row.push_back(c.alpha);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    return out;
}

// Copies in the machine's own byte order, which matches the little-endian fields of a BMP on
// little-endian machines. BMP fields such as those at 10 and 18 are not aligned to four bytes, so
// a copy is used and not a cast pointer. The four bytes have to exist already.
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// A BMP with a 40-byte header: bits per pixel, compression, colour table,
// rows as stored (padding included); height negative for top-down rows.
std::vector<std::uint8_t> Bmp(std::int32_t width, std::int32_t height, std::uint16_t bits, std::uint32_t compression,
                              const std::vector<std::uint32_t>& table, const std::vector<std::uint8_t>& rows) {
    // 14 bytes of file header and 40 of picture header make 54; the colour table follows with 4
    // bytes per entry. All of it starts as zero, so fields not set below are 0.
    std::vector<std::uint8_t> b(54 + 4 * table.size());
    b[0] = 'B';
    b[1] = 'M';
    // Taken before the rows are added, the size is just where the pixels begin. The same
    // expression at the end of the function gives the size of the whole file, so the order of
    // these steps matters.
    Put32(b, 10, static_cast<std::uint32_t>(b.size()));
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<std::uint32_t>(width));
    // A negative height keeps its bit pattern in the cast, and a reader sees it as negative again.
    Put32(b, 22, static_cast<std::uint32_t>(height));
    b[26] = 1;
    b[28] = static_cast<std::uint8_t>(bits);
    Put32(b, 30, compression);
    Put32(b, 46, static_cast<std::uint32_t>(table.size()));
    for (std::size_t k = 0; k < table.size(); ++k) Put32(b, 54 + 4 * k, table[k]);
    b.insert(b.end(), rows.begin(), rows.end());
    Put32(b, 2, static_cast<std::uint32_t>(b.size()));
    return b;
}

// The exported files come back with the very indices they were written
// from, duplicate colours and index 0 included.
TEST(ImageImportTest, ExportedPngAndBmpGiveBackTheirIndices) {
    const Palette palette = TestPalette();
    // Black stands at 0, 5 and 6 in the palette. A mapping by colour could not tell these apart,
    // so they survive only if the indices stored in the file are used.
    const std::vector<std::uint8_t> pixels = Bytes({0, 5, 6, 7, /* top row */ 200, 0, 6, 5});  // bottom row first
    const PixelView view{4, 2, pixels};
    test::TempDir folder;
    WriteBmp((folder.path() / "KV0000001").string(), view, palette);
    // The PNG is decoded from memory and the BMP from disk, where the writer has added the
    // extension to the name it was given.
    const std::pair<const char*, ImageFile> files[] = {
        {"png", DecodeImageFile(EncodePng(view, palette), "x.png")},
        {"bmp", ReadImageFile(folder.path() / "KV0000001.bmp")},
    };
    for (const auto& [what, image] : files) {
        SCOPED_TRACE(what);
        EXPECT_TRUE(image.indexed);
        EXPECT_EQ(image.width, 4);
        EXPECT_EQ(image.height, 2);
        // The two rows have changed places against the pixels above; MapColours swaps them back.
        EXPECT_EQ(image.indices, Bytes({200, 0, 6, 5, 0, 5, 6, 7}));  // top row first
        // Without the nearest-colour option a pixel with no exact counterpart would throw, so
        // arriving here already means that each one was found.
        const MappedPixels mapped = MapColours(image, palette, false, what);
        EXPECT_EQ(mapped.indices, pixels);
        EXPECT_EQ(mapped.nearestPixels, 0);
    }
    // An own palette of three colours: indices beyond it are black in the
    // export and come back as they were.
    const Palette own = {PaletteEntry(1, 2, 3), PaletteEntry(4, 5, 6), PaletteEntry(7, 8, 9)};
    // Index 100 lies far beyond the three colours of the own palette, and it still has to return
    // as 100 and not as some index that is black.
    const std::vector<std::uint8_t> small = Bytes({1, 2, 0, 100});
    const PixelView smallView{2, 2, small};
    EXPECT_EQ(MapColours(DecodeImageFile(EncodePng(smallView, own), "own.png"), own, false, "own.png").indices, small);
}

// Files whose colours are not indices of the palette: each colour takes
// the first entry that has it, index 0 standing for transparency in files
// that can be transparent.
TEST(ImageImportTest, MapsColoursToThePalette) {
    // The first two rows show the role of index 0. With an alpha channel it is reserved for
    // transparent pixels, so opaque black becomes 5, the next black entry; without alpha the first
    // black is 0 itself. Packed BMP pixels start at the high bits: 0x10 0x10 holds the 4-bit
    // values 1, 0, 1, and 0xA0 begins with the bits 1, 0, 1. Rows are filled to a multiple of four
    // bytes.
    const Palette palette = TestPalette();
    const struct {
        const char* what;
        std::vector<std::uint8_t> file;
        std::vector<std::uint8_t> indices;  // bottom row first
    } cases[] = {
        {"RGBA: alpha 0 is index 0, opaque black the first black after it",
         RgbPng(3, 1, {Colour(kRgb7, 0), Colour(0), Colour(kRgb7)}, true), Bytes({0, 5, 7})},
        {"RGB: black is index 0", RgbPng(2, 1, {Colour(0), Colour(kRgb7)}, false), Bytes({0, 7})},
        {"rows from the top become rows from the bottom",
         RgbPng(1, 2, {Colour(kRgb7), Colour(0)}, false), Bytes({0, 7})},
        {"24-bit BMP, bottom-up, padded rows",
         Bmp(1, 2, 24, 0, {}, Bytes({7, 248, 40, 0, /* top */ 0, 0, 0, 0})), Bytes({7, 0})},
        {"24-bit BMP, top-down", Bmp(1, -2, 24, 0, {}, Bytes({7, 248, 40, 0, 0, 0, 0, 0})), Bytes({0, 7})},
        {"indexed BMP whose table is in another order",
         Bmp(2, 1, 8, 0, {kRgb7, 0x00000000}, Bytes({0, 1, 0, 0})), Bytes({7, 0})},
        {"4-bit BMP", Bmp(3, 1, 4, 0, {0, kRgb7}, Bytes({0x10, 0x10, 0, 0})), Bytes({7, 0, 7})},
        {"1-bit BMP", Bmp(3, 1, 1, 0, {0, kRgb7}, Bytes({0xA0, 0, 0, 0})), Bytes({7, 0, 7})},
    };
    for (const auto& c : cases) {
        // The option for nearest colours is off, so every colour in the table has to be found
        // exactly.
        const auto mapped = MapColours(DecodeImageFile(c.file, "f"), palette, false, "f");
        EXPECT_EQ(mapped.indices, c.indices) << c.what;
    }
}

TEST(ImageImportTest, AColourNotInThePaletteIsNamedWithItsPlaceOrMappedToTheNearest) {
    const Palette palette = TestPalette();
    // The odd colour is the last of four, in the lower right corner: x 1, y 1, counted from 0 and
    // from the top.
    const auto file = RgbPng(2, 2, {Colour(kRgb7), Colour(kRgb7), Colour(kRgb7), Colour(0x28F70A)}, false);
    const ImageFile image = DecodeImageFile(file, "edit/KV0000003.png");
    SetLanguage(Language::English);
    try {
        MapColours(image, palette, false, "edit/KV0000003.png");
        FAIL() << "no error";
    } catch (const PackError& error) {
        // The code and both texts come from one caught error, since Text() is told the language
        // with each call.
        EXPECT_EQ(error.code(), PackMessage::ColourNotInPalette);
        EXPECT_EQ(error.Text(Language::English),
                  "edit/KV0000003.png: the colour #28F70A at x 1, y 1 is not in the picture's palette (--nearest "
                  "maps it to the nearest)");
        EXPECT_EQ(error.Text(Language::SimplifiedChinese),
                  "edit/KV0000003.png: x 1, y 1 处的颜色#28F70A不在图片的调色板中(--nearest 可映射到最接近的颜色)");
    }
    const auto mapped = MapColours(image, palette, true, "edit/KV0000003.png");
    // In squared differences entry 9 is 1 + 1 = 2 away, while entries 8 and 10 are 4 away. The
    // bottom row comes first, so the mapped pixel is the second of the four.
    EXPECT_EQ(mapped.indices, Bytes({7, 9, 7, 7}));  // #28F70A is nearest to entry 9 (#28F609)
    // Counts only the pixels that had to be approximated; the three exact ones do not add to it.
    EXPECT_EQ(mapped.nearestPixels, 1);
    // An own palette is searched alone: the global colours are not there.
    const Palette own = {0, PaletteEntry(7, 248, 40)};
    // The same colour is entry 7 of the global palette, so the answer 1 shows which palette was
    // searched.
    EXPECT_EQ(MapColours(DecodeImageFile(RgbPng(1, 1, {Colour(kRgb7)}, false), "f"), own, false, "f").indices,
              Bytes({1}));
    EXPECT_THROW(MapColours(DecodeImageFile(RgbPng(1, 1, {Colour(0x102030)}, false), "f"), own, false, "f"), PackError);
}

TEST(ImageImportTest, RefusesDamagedUnsupportedEmptyAndOversizedFiles) {
    const Palette palette = TestPalette();
    const std::vector<std::uint8_t> pixels(12, 7);
    const auto png = EncodePng({4, 3, pixels}, palette);
    // Takes the bytes by value, so the complete file stays intact for the rows that still need it.
    auto cut = [](std::vector<std::uint8_t> bytes, std::size_t size) {
        bytes.resize(size);
        return bytes;
    };
    auto flipped = png;
    flipped[flipped.size() / 2] ^= 0x55;  // inside the image data: a CRC error
    const std::vector<std::uint8_t> frame(4, 1);
    // Two frames make it an animation. It begins with the same signature as a plain PNG, so only
    // what follows can tell the two apart.
    const auto apng = EncodeApng(2, 2, {{0, 0, {2, 2, frame}, {1, 10}}, {0, 0, {2, 2, frame}, {1, 10}}}, palette);
    // Each row carries one main defect, and the code shows which check met it. The huge PNG has a
    // header and no pixels, yet counts as too large and not as damaged, so its size has to be
    // judged from the header. The colour table needs 54 + 1,024 bytes, but the file ends at 100.
    // The smallest negative height cannot be negated in 32 bits, so the size check has to handle
    // it without that overflow.
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        PackMessage code;
    } cases[] = {
        {"not a picture", Bytes({'G', 'I', 'F', '8'}), PackMessage::NotPngOrBmp},
        {"PNG cut short", cut(png, png.size() / 2), PackMessage::DamagedPng},
        {"PNG with a bad checksum", flipped, PackMessage::DamagedPng},
        {"PNG signature alone", cut(png, 8), PackMessage::DamagedPng},
        {"APNG", apng, PackMessage::AnimatedPng},
        {"PNG of 100000 x 100000", RgbPng(100000, 100000, {}, false), PackMessage::PictureTooLarge},
        {"BMP cut in its header", cut(Bmp(1, 1, 24, 0, {}, Bytes({1, 2, 3, 0})), 20), PackMessage::DamagedBmp},
        {"BMP cut in its pixels", cut(Bmp(4, 4, 24, 0, {}, std::vector<std::uint8_t>(48)), 80), PackMessage::DamagedBmp},
        {"BMP colour table past the end", cut(Bmp(1, 1, 8, 0, std::vector<std::uint32_t>(256), {}), 100),
         PackMessage::DamagedBmp},
        {"BMP of 0 x 0", Bmp(0, 0, 24, 0, {}, {}), PackMessage::EmptyPicture},
        {"BMP of 5 x 0", Bmp(5, 0, 24, 0, {}, {}), PackMessage::EmptyPicture},
        {"BMP of 100000 x -100000", Bmp(100000, -100000, 8, 0, {}, {}), PackMessage::PictureTooLarge},
        {"BMP of the smallest negative height", Bmp(1, std::numeric_limits<std::int32_t>::min(), 8, 0, {}, {}),
         PackMessage::PictureTooLarge},
        {"16-bit BMP", Bmp(1, 1, 16, 0, {}, Bytes({0, 0, 0, 0})), PackMessage::UnsupportedBmp},
        {"RLE8 BMP", Bmp(1, 1, 8, 1, {0}, Bytes({1, 0, 0, 1})), PackMessage::UnsupportedBmp},
    };
    for (const auto& c : cases) {
        try {
            // The name ends in .png even for the BMP rows: the format has to be recognised from
            // the content, and the name serves only for the message.
            DecodeImageFile(c.bytes, "in/KV0000001.png");
            ADD_FAILURE() << c.what << ": no error";
        } catch (const PackError& error) {
            EXPECT_EQ(error.code(), c.code) << c.what << ": " << error.what();
            EXPECT_EQ(error.args().at(0), "in/KV0000001.png") << c.what;
        }
    }
}

// The first digit is the edition and the rest is the number, filled with zeros to six digits.
// "2003845" is therefore edition 2 and number 3845, and "01234567" is edition 0 with a seven-digit
// number. A wider number may not start with a zero, as one picture would then have two names. The
// case of the prefix and of the extension does not matter.
TEST(ImageImportTest, ParsesTheNamesExportGives) {
    const struct {
        const char* name;
        const char* prefix;
        int edition;  // -1: not a picture's name
        std::int32_t number;
    } cases[] = {
        {"KV0000012.png", "KV", 0, 12},
        {"kv2003845.BMP", "KV", 2, 3845},
        {"KV01234567.png", "KV", 0, 1234567},
        {"KV3000000.png", "KV", 3, 0},
        {"shot1000042.png", "shot", 1, 42},
        {"KV000012.png", "KV", -1, 0},     // five digits
        {"KV00000012.png", "KV", -1, 0},   // a leading zero on a wide number
        {"KV0000012.gif", "KV", -1, 0},
        {"KV0000012a.png", "KV", -1, 0},
        {"XX0000012.png", "KV", -1, 0},
        {"KV0-00012.png", "KV", -1, 0},
        {"KV099999999999.png", "KV", -1, 0},  // beyond 32 bits
        {"KV2000301.png", "KV", 2, 301},      // an APNG's name too: its content tells them apart
    };
    for (const auto& c : cases) {
        const auto parsed = ParsePictureName(c.name, c.prefix);
        // For a name that is refused there is no edition or number to compare, so the row ends
        // here and its last column is not used.
        if (c.edition < 0) {
            EXPECT_FALSE(parsed) << c.name;
            continue;
        }
        // The result is dereferenced below, so an empty one has to stop the test here.
        ASSERT_TRUE(parsed) << c.name;
        EXPECT_EQ(parsed->edition, c.edition) << c.name;
        EXPECT_EQ(parsed->number, c.number) << c.name;
    }
}

}  // namespace
}  // namespace kavelo
