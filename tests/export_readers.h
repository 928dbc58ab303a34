/*
 * Turns the bytes of exported pictures into plain structs whose fields a test can compare.
 * ReadGifWithGiflib lets giflib parse a whole GIF held in memory and copies out its screen,
 * colours, extensions and frames. DecodeImageData takes the data of a single image, from the
 * minimum code size byte to the block terminator, and also records how it was coded, such as the
 * width at each Clear. ReadBmp checks the headers before it copies rows. Every result starts with
 * ok false, and the two parsers put a reason in problem when they refuse malformed input. GIF
 * pixels come top row first and BMP pixels bottom row first, which TopRowFirst reconciles.
 */
#pragma once

// Independent readers of the files the export writes: GIFs through giflib,
// BMPs and GIF image data by small parsers written from the formats, not
// from our writers.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kavelo::test {

// Rows of width bytes stored bottom row first, turned top row first.
inline std::vector<std::uint8_t> TopRowFirst(const std::vector<std::uint8_t>& pixels, int width, int height) {
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // With width 3 and height 2 the copy starts at offset 3, then takes offset 0. The pointers are
    // unchecked, so pixels must hold at least width × height bytes.
    for (int row = height - 1; row >= 0; --row) {
        const auto* begin = pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width);
        out.insert(out.end(), begin, begin + width);
    }
    return out;
}

// Reads through at(), so an offset beyond the data throws std::out_of_range instead of reading
// foreign memory.
inline std::uint32_t Le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b.at(at) | (b.at(at + 1) << 8));
}
// Joins two 16-bit halves, low half first: bytes 78 56 34 12 give 0x5678 and 0x1234, hence
// 0x12345678.
inline std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return Le16(b, at) | (Le16(b, at + 2) << 16);
}

struct GifFrameRead {
    int left = 0, top = 0, width = 0, height = 0;
    // These stay -1 when the frame has no graphics control block; giflib also reports -1 for
    // transparent when the block names no transparent colour.
    int delay = -1, transparent = -1, disposal = -1;
    bool userInput = false;
    bool interlaced = false;
    bool localTable = false;
    std::vector<std::uint8_t> pixels;  // top row first
};

struct GifRead {
    bool ok = false;
    int screenWidth = 0, screenHeight = 0, background = -1, colourResolution = 0;
    std::vector<std::uint32_t> colours;  // palette layout: blue in the low byte
    int loopCount = -1;                  // -1: no NETSCAPE2.0 block
    std::vector<std::string> comments;
    std::vector<GifFrameRead> frames;
};

namespace detail {
// Read position over bytes owned by the caller, which must stay alive until the GIF is closed. The
// position never passes the end of the vector.
struct MemoryInput {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at = 0;
};
// Input callback for giflib. At the end of the data it returns fewer bytes than asked for,
// possibly 0, and giflib takes the short count as a failed read.
inline int ReadMemory(GifFileType* gif, GifByteType* buffer, int size) {
    auto* input = static_cast<MemoryInput*>(gif->UserData);
    const std::size_t n = std::min(static_cast<std::size_t>(size), input->bytes->size() - input->at);
    std::memcpy(buffer, input->bytes->data() + input->at, n);
    input->at += n;
    return static_cast<int>(n);
}
inline void CollectExtensions(const ExtensionBlock* blocks, int count, GifRead& out) {
    for (int i = 0; i < count; ++i) {
        const ExtensionBlock& block = blocks[i];
        // The loop count sits in the sub-block after the application name, which giflib stores as
        // a separate continuation block: a 1, then the count with its low byte first. Bytes 1, 5,
        // 1 give 5 + 256 = 261, while 1, 0, 0 give 0, which differs from the -1 of a file without
        // the block.
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
            std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && i + 1 < count &&
            blocks[i + 1].Function == CONTINUE_EXT_FUNC_CODE && blocks[i + 1].ByteCount == 3 &&
            blocks[i + 1].Bytes[0] == 1)
            out.loopCount = blocks[i + 1].Bytes[1] | (blocks[i + 1].Bytes[2] << 8);
        if (block.Function == COMMENT_EXT_FUNC_CODE)
            out.comments.emplace_back(reinterpret_cast<const char*>(block.Bytes), block.ByteCount);
    }
}
}  // namespace detail

// Reads a whole GIF file with giflib (DGifSlurp); ok is false, with a test
// failure, when giflib refuses it.
inline GifRead ReadGifWithGiflib(const std::vector<std::uint8_t>& bytes) {
    GifRead out;
    detail::MemoryInput input{&bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&input, detail::ReadMemory, &error);
    if (gif == nullptr) {
        ADD_FAILURE() << "giflib cannot open the file: " << GifErrorString(error);
        return out;
    }
    // Once opened, the handle has to be closed on this path too, and the error text is taken
    // before closing because it is read from the handle.
    if (DGifSlurp(gif) != GIF_OK) {
        ADD_FAILURE() << "giflib cannot read the file: " << GifErrorString(gif->Error);
        DGifCloseFile(gif, &error);
        return out;
    }
    out.ok = true;
    out.screenWidth = gif->SWidth;
    out.screenHeight = gif->SHeight;
    out.background = gif->SBackGroundColor;
    out.colourResolution = gif->SColorResolution;
    if (gif->SColorMap != nullptr) {
        for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
            const GifColorType& c = gif->SColorMap->Colors[i];
            // Red 1, green 2, blue 3 become 0x010203, the same layout ReadBmp gives, so colours
            // from both formats compare directly.
            out.colours.push_back(static_cast<std::uint32_t>(c.Blue | (c.Green << 8) | (c.Red << 16)));
        }
    }
    for (int k = 0; k < gif->ImageCount; ++k) {
        const SavedImage& image = gif->SavedImages[k];
        // giflib attaches extensions to the image that follows them, so a loop block written
        // before the first frame is found here.
        detail::CollectExtensions(image.ExtensionBlocks, image.ExtensionBlockCount, out);
        GifFrameRead frame;
        frame.left = image.ImageDesc.Left;
        frame.top = image.ImageDesc.Top;
        frame.width = image.ImageDesc.Width;
        frame.height = image.ImageDesc.Height;
        frame.interlaced = image.ImageDesc.Interlace;
        frame.localTable = image.ImageDesc.ColorMap != nullptr;
        GraphicsControlBlock gcb;
        if (DGifSavedExtensionToGCB(gif, k, &gcb) == GIF_OK) {
            frame.delay = gcb.DelayTime;
            frame.transparent = gcb.TransparentColor;
            frame.disposal = gcb.DisposalMode;
            frame.userInput = gcb.UserInputFlag;
        }
        const std::size_t size = static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height);
        // A copy is needed because DGifCloseFile frees the raster.
        frame.pixels.assign(image.RasterBits, image.RasterBits + size);
        out.frames.push_back(std::move(frame));
    }
    // Extensions after the last image belong to no frame; giflib keeps them on the file itself.
    detail::CollectExtensions(gif->ExtensionBlocks, gif->ExtensionBlockCount, out);
    DGifCloseFile(gif, &error);
    return out;
}

// GIF image data decoded code by code to its End code, as the GIF89a
// standard describes the decoder: codes least significant bit first, the
// width growing when the table's next code reaches 2^width.
struct LzwRead {
    bool ok = false;
    std::string problem;
    int minimumCodeSize = 0;
    std::vector<std::uint8_t> pixels;       // in stream order: top row first
    std::vector<int> clearWidths;           // width at which each Clear was read
    std::vector<int> subBlockLengths;
    bool endRead = false;
    int endWidth = 0;                       // width at which the End code was read
    std::size_t bitsAfterEnd = 0;           // stream bits left after the End code
    bool endRanPastData = false;            // the End code needed bits beyond the stream
};

inline LzwRead DecodeImageData(const std::vector<std::uint8_t>& data) {
    LzwRead out;
    // Empty input returns with ok false and no text in problem.
    if (data.empty()) return out;
    out.minimumCodeSize = data[0];
    std::vector<std::uint8_t> stream;
    std::size_t at = 1;
    for (;;) {
        if (at >= data.size()) {
            out.problem = "no block terminator";
            return out;
        }
        const std::size_t length = data[at++];
        if (length == 0) break;
        if (at + length > data.size()) {
            out.problem = "sub-block runs past the data";
            return out;
        }
        // The sub-blocks are joined into one stream because a code may begin in one and finish in
        // the next.
        out.subBlockLengths.push_back(static_cast<int>(length));
        stream.insert(stream.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                      data.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    }
    // The caller must pass exactly one image's data; anything after the zero-length block is
    // refused.
    if (at != data.size()) {
        out.problem = "bytes after the block terminator";
        return out;
    }

    const std::size_t totalBits = stream.size() * 8;
    std::size_t bit = 0;
    bool ranPast = false;
    auto read = [&](int width) {
        int code = 0;
        // bit keeps counting past totalBits, so every call moves on by the full width even when
        // the stream has run out.
        for (int i = 0; i < width; ++i, ++bit) {
            if (bit >= totalBits) {
                ranPast = true;
                continue;  // missing bits read as 0
            }
            if (stream[bit / 8] & (1 << (bit % 8))) code |= 1 << i;
        }
        return code;
    };

    const int clear = 1 << out.minimumCodeSize;
    const int end = clear + 1;
    std::vector<std::vector<std::uint8_t>> table;
    auto resetTable = [&] {
        // The slots of Clear and End stay empty but hold their places, so the table size is also
        // the next code to be assigned. With a minimum code size of 8 it starts at 258.
        table.assign(static_cast<std::size_t>(end + 1), {});
        for (int i = 0; i < clear; ++i) table[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i)};
    };
    resetTable();
    int width = out.minimumCodeSize + 1;
    int previous = -1;
    for (;;) {
        const int code = read(width);
        // An End code cut short is still accepted if the missing bits are zeros: 257 at width 10
        // survives the loss of its top bit. endRanPastData records that case.
        if (ranPast && code != end) {
            out.problem = "stream ends without an End code";
            return out;
        }
        if (code == clear) {
            out.clearWidths.push_back(width);
            resetTable();
            width = out.minimumCodeSize + 1;
            previous = -1;
            continue;
        }
        if (code == end) {
            out.endRead = true;
            out.endWidth = width;
            out.endRanPastData = ranPast;
            // The test keeps the unsigned subtraction from wrapping when the End code ran past the
            // stream.
            out.bitsAfterEnd = bit >= totalBits ? 0 : totalBits - bit;
            break;
        }
        std::vector<std::uint8_t> entry;
        // The first code after a Clear has no predecessor, so it must be a plain colour and adds
        // no table entry.
        if (previous < 0) {
            if (code >= clear) {
                out.problem = "first code after Clear is not a colour";
                return out;
            }
            entry = table[static_cast<std::size_t>(code)];
        } else {
            const auto& before = table[static_cast<std::size_t>(previous)];
            if (code < static_cast<int>(table.size()) && code != clear && code != end) {
                entry = table[static_cast<std::size_t>(code)];
            } else if (code == static_cast<int>(table.size())) {
                // The code names the entry about to be added, which must be the previous string
                // plus its own first byte. Pixels 7 7 7 can arrive as codes 7 and 258: 258 is not
                // in the table yet and decodes to 7 7.
                entry = before;
                entry.push_back(before[0]);
            } else {
                out.problem = "code " + std::to_string(code) + " not in the table";
                return out;
            }
            // A full table stays frozen at 4096 entries, with codes at 12 bits, until the next
            // Clear.
            if (table.size() < 4096) {
                // before refers into the table, so its string is copied ahead of the push_back,
                // which may move the entries.
                auto added = before;
                added.push_back(entry[0]);
                table.push_back(std::move(added));
            }
            // Codes widen as soon as the next code no longer fits: at 512 entries the width goes
            // from 9 to 10.
            if (static_cast<int>(table.size()) == (1 << width) && width < 12) ++width;
        }
        out.pixels.insert(out.pixels.end(), entry.begin(), entry.end());
        previous = code;
    }
    out.ok = true;
    return out;
}

struct BmpRead {
    bool ok = false;
    std::string problem;
    std::uint32_t fileSize = 0, pixelOffset = 0, headerSize = 0, imageSize = 0, compression = 0;
    std::uint32_t coloursUsed = 0, importantColours = 0, xResolution = 0, yResolution = 0;
    std::int32_t width = 0, height = 0;
    int planes = 0, bitsPerPixel = 0;
    std::vector<std::uint32_t> colours;  // 256 entries, blue in the low byte
    bool reservedBytesZero = true;       // file header 6-9 and the fourth byte of each colour
    bool paddingZero = true;
    std::vector<std::uint8_t> pixels;    // bottom row first, rows of width bytes
};

// Reads an 8-bit uncompressed BMP from its headers as the Windows bitmap
// format defines them.
inline BmpRead ReadBmp(const std::vector<std::uint8_t>& b) {
    BmpRead out;
    // The two headers take 14 + 40 = 54 bytes, which covers every fixed field read below, the last
    // being at offset 50.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') {
        out.problem = "no BMP file header";
        return out;
    }
    out.fileSize = Le32(b, 2);
    out.reservedBytesZero = Le32(b, 6) == 0;
    out.pixelOffset = Le32(b, 10);
    out.headerSize = Le32(b, 14);
    out.width = static_cast<std::int32_t>(Le32(b, 18));
    out.height = static_cast<std::int32_t>(Le32(b, 22));
    out.planes = static_cast<int>(Le16(b, 26));
    out.bitsPerPixel = static_cast<int>(Le16(b, 28));
    out.compression = Le32(b, 30);
    out.imageSize = Le32(b, 34);
    out.xResolution = Le32(b, 38);
    out.yResolution = Le32(b, 42);
    out.coloursUsed = Le32(b, 46);
    out.importantColours = Le32(b, 50);
    // A negative height marks a top-down bitmap and is refused here. The header fields read so far
    // stay filled in for the caller to inspect.
    if (out.bitsPerPixel != 8 || out.compression != 0 || out.width <= 0 || out.height <= 0) {
        out.problem = "not an uncompressed bottom-up 8-bit bitmap";
        return out;
    }
    const std::size_t tableAt = 14 + out.headerSize;
    // In the format a count of 0 means the full 256 colours for 8 bits per pixel. A table that
    // runs past the data makes Le32 throw rather than set problem.
    const std::size_t colourCount = out.coloursUsed == 0 ? 256 : out.coloursUsed;
    for (std::size_t i = 0; i < colourCount; ++i) {
        out.colours.push_back(Le32(b, tableAt + 4 * i) & 0xFFFFFFu);
        if (b.at(tableAt + 4 * i + 3) != 0) out.reservedBytesZero = false;
    }
    // Rows are padded to a multiple of 4 bytes: width 5 gives (40 + 31) / 32 × 4 = 8, so 3 padding
    // bytes.
    const std::size_t stride = (static_cast<std::size_t>(out.width) * 8 + 31) / 32 * 4;
    // Checked before the loop because the iterator and index accesses there have no bounds checks
    // of their own.
    if (out.pixelOffset + stride * static_cast<std::size_t>(out.height) > b.size()) {
        out.problem = "pixel rows run past the file";
        return out;
    }
    for (std::size_t row = 0; row < static_cast<std::size_t>(out.height); ++row) {
        const std::size_t start = out.pixelOffset + row * stride;
        out.pixels.insert(out.pixels.end(), b.begin() + static_cast<std::ptrdiff_t>(start),
                          b.begin() + static_cast<std::ptrdiff_t>(start) + out.width);
        for (std::size_t x = static_cast<std::size_t>(out.width); x < stride; ++x)
            if (b[start + x] != 0) out.paddingZero = false;
    }
    out.ok = true;
    return out;
}

}  // namespace kavelo::test
