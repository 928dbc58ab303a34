/*
 * Decodes PNG and BMP bytes into an ImageFile that holds either palette indices or one RGBA colour
 * per pixel, top row first. ReadImageFile loads a file and passes its bytes to DecodeImageFile,
 * which picks the decoder by the leading bytes. PNG goes through libpng: the callbacks share one
 * PngSource, errors jump back into ReadPng, and DecodePng turns the returned flags and message
 * into PackErrors. BMP is parsed directly, with the stated lengths checked against the buffer
 * before palette and pixels are read. Both decoders apply kMaxImportPixels before they allocate
 * pixels.
 */
#include "image_file.h"

#include <png.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <csetjmp>
#include <cstring>
#include <fstream>
#include <limits>

#include "native_path.h"
#include "pack_error.h"

namespace kavelo {

namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The product is taken in 64 bits, so two 32-bit sides cannot wrap it. The limit itself is
// allowed: 8192 × 8192 is exactly kMaxImportPixels and passes, 8192 × 8193 does not.
void CheckSize(std::uint64_t width, std::uint64_t height, const std::string& name) {
    if (width == 0 || height == 0) throw PackError(PackMessage::EmptyPicture, {name});
    if (width * height > kMaxImportPixels || width > std::numeric_limits<std::int32_t>::max() ||
        height > std::numeric_limits<std::int32_t>::max())
        throw PackError(PackMessage::PictureTooLarge, {name, std::to_string(width), std::to_string(height)});
}

// ---- PNG, through libpng ----

struct PngSource {
    std::span<const std::uint8_t> bytes;
    // Offset of the next unread byte. It never exceeds bytes.size(), which the subtraction in
    // ReadFromSpan relies on.
    std::size_t at = 0;
    char message[200] = {};
    bool animated = false;
};

void ReadFromSpan(png_structp png, png_bytep data, png_size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // Comparing with what remains avoids the overflow that at + length could have. png_error does
    // not return, so the copy runs only when all the bytes are there.
    if (length > source->bytes.size() - source->at) png_error(png, "the file ends early");
    std::memcpy(data, source->bytes.data() + source->at, length);
    source->at += length;
}

void PngFailed(png_structp png, png_const_charp message) {
    auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
    // Copied before the jump, since the jump discards the stack frames in which the text may have
    // been built. snprintf cuts it to 199 characters and keeps the terminator.
    std::snprintf(source->message, sizeof source->message, "%s", message);
    // libpng requires its error handler not to return; this lands at the setjmp in ReadPng.
    png_longjmp(png, 1);
}
// Replaces libpng's default handler, which prints to stderr; a warning does not stop the decoding.
void PngWarning(png_structp, png_const_charp) {}

// Unknown chunks: an acTL before the image data makes the file an APNG,
// whose first frame alone is no picture of its own.
int SeeChunk(png_structp png, png_unknown_chunkp chunk) {
    auto* source = static_cast<PngSource*>(png_get_user_chunk_ptr(png));
    if (std::memcmp(chunk->name, "acTL", 4) == 0) source->animated = true;
    // A positive result tells libpng that the chunk has been dealt with; a negative one would be
    // an error.
    return 1;
}

// Everything libpng may jump out of lies in this frame, with no object
// that needs its destructor run; the caller's vectors are sized before
// the rows are read.
bool ReadPng(PngSource& source, ImageFile& image, bool& tooLarge, bool& empty) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, PngFailed, PngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    // An error in the libpng calls below arrives here as a second, nonzero return of setjmp. Both
    // structures are freed, and false makes DecodePng throw with the message PngFailed stored.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, ReadFromSpan);
    png_set_read_user_chunk_fn(png, &source, SeeChunk);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    // Lifts libpng's own default limits on width and height, so that an oversized picture reaches
    // the check below and is not reported as damaged.
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_set_chunk_malloc_max(png, 16u << 20);
    // Reads up to the first image data, so SeeChunk has met any acTL before it, and size and
    // palette are known.
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (width == 0 || height == 0) empty = true;
    if (std::uint64_t{width} * height > kMaxImportPixels) tooLarge = true;
    // These cases return true: the flags tell DecodePng what to throw once the libpng structures
    // are freed. The size goes along for the message.
    if (empty || tooLarge || source.animated) {
        image.width = static_cast<std::int32_t>(std::min<png_uint_32>(width, 0x7FFFFFFF));
        image.height = static_cast<std::int32_t>(std::min<png_uint_32>(height, 0x7FFFFFFF));
        png_destroy_read_struct(&png, &info, nullptr);
        return true;
    }
    const int colourType = png_get_color_type(png, info);
    image.width = static_cast<std::int32_t>(width);
    image.height = static_cast<std::int32_t>(height);
    image.indexed = colourType == PNG_COLOR_TYPE_PALETTE;
    if (image.indexed) {
        png_colorp plte = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &plte, &count);
        png_bytep alpha = nullptr;
        int alphaCount = 0;
        png_color_16p unused = nullptr;
        // A tRNS chunk may be shorter than the palette; entries past its end are opaque. With 16
        // colours and one tRNS byte, entry 0 takes that byte and entries 1 to 15 get 255.
        if (png_get_valid(png, info, PNG_INFO_tRNS)) png_get_tRNS(png, info, &alpha, &alphaCount, &unused);
        image.hasAlpha = alphaCount > 0;
        image.palette.resize(static_cast<std::size_t>(std::clamp(count, 0, 256)));
        for (std::size_t k = 0; k < image.palette.size(); ++k)
            image.palette[k] = {plte[k].red, plte[k].green, plte[k].blue,
                                static_cast<std::uint8_t>(static_cast<int>(k) < alphaCount ? alpha[k] : 255)};
        // Unpacks 1, 2 and 4-bit indices to one byte each, without scaling their values.
        png_set_packing(png);
    } else {
        // Taken from the file before the transformations, because the opaque alpha added below
        // would make every picture look as if it had some.
        image.hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
        // Together these four bring every other colour type to 8-bit RGBA: low depths and tRNS are
        // expanded, 16-bit samples cut to 8, grey spread to three channels, and 255 appended where
        // no alpha exists.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    // An interlaced file needs several passes over the same rows, each filling in more pixels, so
    // the whole picture must stay in memory between them.
    const int passes = png_set_interlace_handling(png);
    // Applies the transformations to info; the row size asked for before this would describe the
    // file's layout.
    png_read_update_info(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    // For a picture 10 pixels wide this is 10 bytes when indexed and 40 otherwise. Any other size
    // would not fit the buffers below, so it ends in the setjmp branch above.
    const std::size_t expected = image.indexed ? width : std::size_t{4} * width;
    if (rowBytes != expected) png_error(png, "unexpected row layout");
    std::uint8_t* rows = nullptr;
    if (image.indexed) {
        image.indices.resize(rowBytes * height);
        rows = image.indices.data();
    } else {
        image.colours.resize(std::size_t{width} * height);
        rows = reinterpret_cast<std::uint8_t*>(image.colours.data());
    }
    // Row by row, so that no buffer of this frame is lost when libpng
    // jumps out of it.
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 r = 0; r < height; ++r) png_read_row(png, rows + std::size_t{r} * rowBytes, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Signature, chunk length and chunk type put the width at offset 16 and the height at 20. Shorter
// files, or another first chunk, are left to libpng. A header saying 10000 × 10000 gives
// 100,000,000 pixels, above the limit of 67,108,864, and throws before libpng is started.
ImageFile DecodePng(std::span<const std::uint8_t> bytes, const std::string& name) {
    // The size first, from the header chunk itself: a picture too large
    // is named so whatever follows its header.
    if (bytes.size() >= 24 && std::memcmp(bytes.data() + 12, "IHDR", 4) == 0) {
        const auto big = [&](std::size_t at) {
            return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
                   (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
        };
        if (std::uint64_t{big(16)} * big(20) > kMaxImportPixels)
            throw PackError(PackMessage::PictureTooLarge, {name, std::to_string(big(16)), std::to_string(big(20))});
    }
    PngSource source;
    source.bytes = bytes;
    ImageFile image;
    bool tooLarge = false, empty = false;
    if (!ReadPng(source, image, tooLarge, empty))
        throw PackError(PackMessage::DamagedPng, {name, source.message[0] != 0 ? source.message : "libpng"});
    if (source.animated) throw PackError(PackMessage::AnimatedPng, {name});
    if (empty) throw PackError(PackMessage::EmptyPicture, {name});
    if (tooLarge)
        throw PackError(PackMessage::PictureTooLarge,
                        {name, std::to_string(image.width), std::to_string(image.height)});
    return image;
}

// ---- BMP, read here: the formats the BMP writers of image editors use ----

std::uint32_t U16(std::span<const std::uint8_t> b, std::size_t at) {
    // Little-endian, as is U32; callers check that the bytes exist.
    return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// A channel of a 32-bit pixel through its mask, scaled to 8 bits.
std::uint8_t Channel(std::uint32_t pixel, std::uint32_t mask) {
    // Also keeps the shift in range: countr_zero(0) is 32, too much for a 32-bit value.
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    // The largest value the mask can hold. For mask 0x7C00 the shift is 10 and top is 31, so a
    // value of 16 becomes 16 * 255 / 31 = 131, and 31 becomes 255.
    const std::uint32_t top = mask >> shift;
    const std::uint32_t value = (pixel & mask) >> shift;
    return static_cast<std::uint8_t>(top == 255 ? value : value * 255 / top);
}

ImageFile DecodeBmp(std::span<const std::uint8_t> b, const std::string& name) {
    auto damaged = [&](const char* what) { return PackError(PackMessage::DamagedBmp, {name, what}); };
    auto unsupported = [&](const std::string& what) { return PackError(PackMessage::UnsupportedBmp, {name, what}); };
    // 14 bytes of file header and the 12 of the smallest info header.
    if (b.size() < 26) throw damaged("the headers end early");
    const std::uint32_t pixelsAt = U32(b, 10);
    const std::uint32_t headerSize = U32(b, 14);
    const bool core = headerSize == 12;
    if (!core && headerSize < 40) throw damaged("unknown header size");
    // Added in 64 bits, so a huge headerSize cannot wrap past the check. From here on the fields
    // read below, up to offset 50, lie within the buffer.
    if (14 + std::uint64_t{headerSize} > b.size()) throw damaged("the headers end early");
    std::int64_t width, height;
    std::uint32_t bits, compression = 0, coloursUsed = 0;
    if (core) {
        width = U16(b, 18);
        height = static_cast<std::int16_t>(U16(b, 20));
        bits = U16(b, 24);
    } else {
        width = static_cast<std::int32_t>(U32(b, 18));
        height = static_cast<std::int32_t>(U32(b, 22));
        bits = U16(b, 28);
        compression = U32(b, 30);
        coloursUsed = U32(b, 46);
    }
    // A negative height marks rows stored from the top. Negating in 64 bits also holds for
    // -2147483648, which CheckSize then refuses.
    const bool topDown = height < 0;
    if (width < 0) throw damaged("negative width");
    const std::uint64_t w = static_cast<std::uint64_t>(width);
    const std::uint64_t h = static_cast<std::uint64_t>(topDown ? -height : height);
    CheckSize(w, h, name);

    ImageFile image;
    image.width = static_cast<std::int32_t>(w);
    image.height = static_cast<std::int32_t>(h);
    // Red, green, blue and alpha of a plain 32-bit pixel; a zero alpha mask means the file has no
    // opacity.
    std::uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    if (compression == 3 || compression == 6) {  // BI_BITFIELDS, BI_ALPHABITFIELDS
        if (bits != 32) throw unsupported(std::to_string(bits) + "-bit bit fields");
        // Headers of 52 bytes or more contain the masks, from offset 54 of the file; after a
        // shorter header they follow directly. An alpha mask is present from 56 bytes on, or with
        // compression 6.
        const std::size_t at = headerSize >= 52 ? 40 + 14 : 14 + headerSize;
        const int count = headerSize >= 56 || compression == 6 ? 4 : 3;
        if (at + 4u * count > b.size()) throw damaged("the colour masks end early");
        for (int k = 0; k < count; ++k) masks[k] = U32(b, at + 4u * k);
    } else if (compression != 0) {
        throw unsupported("compression " + std::to_string(compression));
    } else if (bits == 32 && headerSize >= 56) {
        masks[3] = U32(b, 14 + 52);
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        throw unsupported(std::to_string(bits) + " bits per pixel");

    // Rows are padded to whole groups of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) /
    // 32 = 4 groups, so 16 bytes.
    const std::uint64_t stride = (w * bits + 31) / 32 * 4;
    // pixelsAt is tested first, so that the subtraction cannot wrap.
    if (pixelsAt > b.size() || stride * h > b.size() - pixelsAt) throw damaged("the pixels end early");

    if (bits <= 8) {
        image.indexed = true;
        const std::uint32_t most = 1u << bits;
        // Zero stands for a full table, and a larger count is cut to it: a 4-bit file gets 16
        // entries for 0 as for 300.
        const std::uint32_t count = coloursUsed == 0 || coloursUsed > most ? most : coloursUsed;
        const std::size_t entry = core ? 3 : 4;
        const std::size_t tableAt = 14 + headerSize + (compression == 3 ? 12 : 0);
        if (tableAt + entry * count > b.size()) throw damaged("the colour table ends early");
        image.palette.resize(count);
        for (std::size_t k = 0; k < count; ++k) {
            const std::uint8_t* e = b.data() + tableAt + entry * k;
            // Entries are stored blue, green, red; a fourth byte, where there is one, is ignored.
            image.palette[k] = {e[2], e[1], e[0], 255};
        }
        image.indices.resize(w * h);
        for (std::uint64_t r = 0; r < h; ++r) {
            // Turns bottom-up files over: with h = 3, output row 0 comes from stored row 2.
            const std::uint8_t* row = b.data() + pixelsAt + stride * (topDown ? r : h - 1 - r);
            std::uint8_t* out = image.indices.data() + w * r;
            if (bits == 8) {
                std::memcpy(out, row, w);
            } else {
                const std::uint32_t perByte = 8 / bits, mask = most - 1;
                for (std::uint64_t x = 0; x < w; ++x) {
                    // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4
                    // and x = 1 by 0; at 1 bit, x = 0 shifts by 7.
                    const std::uint32_t shift = 8 - bits * (static_cast<std::uint32_t>(x % perByte) + 1);
                    out[x] = static_cast<std::uint8_t>((row[x / perByte] >> shift) & mask);
                }
            }
        }
        return image;
    }
    image.hasAlpha = bits == 32 && masks[3] != 0;
    image.colours.resize(w * h);
    for (std::uint64_t r = 0; r < h; ++r) {
        const std::uint8_t* row = b.data() + pixelsAt + stride * (topDown ? r : h - 1 - r);
        FileColour* out = image.colours.data() + w * r;
        for (std::uint64_t x = 0; x < w; ++x) {
            if (bits == 24) {
                out[x] = {row[3 * x + 2], row[3 * x + 1], row[3 * x], 255};
            } else {
                const std::uint32_t p = U32({row + 4 * x, 4}, 0);
                // Channel gives 0 for an empty mask, which would make the whole picture
                // transparent, hence the explicit 255.
                out[x] = {Channel(p, masks[0]), Channel(p, masks[1]), Channel(p, masks[2]),
                          masks[3] != 0 ? Channel(p, masks[3]) : std::uint8_t{255}};
            }
        }
    }
    return image;
}

}  // namespace

ImageFile DecodeImageFile(std::span<const std::uint8_t> bytes, const std::string& name) {
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPngSignature, 8) == 0) return DecodePng(bytes, name);
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return DecodeBmp(bytes, name);
    throw PackError(PackMessage::NotPngOrBmp, {name});
}

ImageFile ReadImageFile(const std::filesystem::path& file) {
    const std::string name = Utf8FromPath(file);
    std::error_code error;
    // Sizes the buffer as well as the test below, which allows 4 bytes per pixel and 1 MiB on top:
    // 269,484,032 bytes.
    const auto size = std::filesystem::file_size(file, error);
    if (error) throw PackError(PackMessage::ReadFailed, {name, error.message()});
    // A file far larger than the largest picture it could hold is no
    // picture to import: refused before it is read into memory.
    if (size > 4 * kMaxImportPixels + (1u << 20))
        throw PackError(PackMessage::PictureTooLarge, {name, "?", "?"});
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes(size);
    // A file that became shorter since its size was taken fails here. An empty one passes and is
    // refused by DecodeImageFile.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        throw PackError(PackMessage::ReadFailed, {name, std::strerror(errno)});
    return DecodeImageFile(bytes, name);
}

}  // namespace kavelo
