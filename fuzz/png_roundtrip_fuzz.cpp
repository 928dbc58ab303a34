// EncodePng and EncodeApng, then an independent PNG decoder (libpng): the
// indices, the 256 colours and the tRNS entry that come back must be the
// ones that went in. The APNG's frames are cut out chunk by chunk, as the
// APNG definitions lay them out, and each is decoded as a PNG of its own.
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "export_error.h"
#include "png_writer.h"

namespace {

struct Decoded {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> colours;  // PLTE as stored
    std::vector<std::uint8_t> alphas;
    std::vector<std::uint8_t> pixels;   // top row first
};

struct Input {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at = 0;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* input = static_cast<Input*>(png_get_io_ptr(png));
    if (input->bytes->size() - input->at < count) png_error(png, "read past the end");
    std::memcpy(out, input->bytes->data() + input->at, count);
    input->at += count;
}

void Warn(png_structp, png_const_charp) {}

// Any refusal by libpng is a finding.
Decoded Decode(const std::vector<std::uint8_t>& bytes) {
    Decoded out;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, Warn);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) __builtin_trap();
    Input input{&bytes};
    png_set_read_fn(png, &input, ReadBytes);
    png_read_info(png, info);
    out.width = png_get_image_width(png, info);
    out.height = png_get_image_height(png, info);
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(png, info) != 8) __builtin_trap();
    png_colorp palette = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &palette, &count);
    for (int i = 0; i < count; ++i) out.colours.insert(out.colours.end(), {palette[i].red, palette[i].green, palette[i].blue});
    png_bytep alpha = nullptr;
    int alphas = 0;
    png_get_tRNS(png, info, &alpha, &alphas, nullptr);
    out.alphas.assign(alpha, alpha + alphas);
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    std::vector<png_bytep> rows;
    for (std::uint32_t r = 0; r < out.height; ++r) rows.push_back(out.pixels.data() + static_cast<std::size_t>(r) * out.width);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return out;
}

std::uint32_t Be32(const std::uint8_t* at) {
    return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
}

void PutChunk(std::vector<std::uint8_t>& png, const char* type, const std::uint8_t* data, std::size_t size) {
    for (int i = 3; i >= 0; --i) png.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    if (size > 0) png.insert(png.end(), data, data + size);
    const auto crc = static_cast<std::uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(4 + size)));
    for (int i = 3; i >= 0; --i) png.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
}

struct Frame {
    std::uint32_t width = 0, height = 0, x = 0, y = 0;
    std::vector<std::uint8_t> data;
};

// The frames of an APNG, each wrapped as a PNG of its own: IHDR with the
// frame's size, the file's PLTE and tRNS, its data as IDAT.
std::vector<std::pair<Frame, std::vector<std::uint8_t>>> SplitFrames(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint8_t> ihdr, plte, trns;
    std::vector<Frame> frames;
    std::uint32_t sequence = 0;
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const std::uint32_t length = Be32(bytes.data() + at);
        const std::string type(reinterpret_cast<const char*>(bytes.data() + at + 4), 4);
        const std::uint8_t* data = bytes.data() + at + 8;
        if (Be32(data + length) != static_cast<std::uint32_t>(crc32(0, bytes.data() + at + 4, 4 + length))) __builtin_trap();
        at += 12 + length;
        if (type == "IHDR") ihdr.assign(data, data + length);
        if (type == "PLTE") plte.assign(data, data + length);
        if (type == "tRNS") trns.assign(data, data + length);
        if (type == "fcTL") {
            if (Be32(data) != sequence++) __builtin_trap();
            frames.push_back({Be32(data + 4), Be32(data + 8), Be32(data + 12), Be32(data + 16), {}});
        }
        if (type == "IDAT" && frames.size() == 1) frames[0].data.insert(frames[0].data.end(), data, data + length);
        if (type == "fdAT") {
            if (Be32(data) != sequence++ || frames.empty()) __builtin_trap();
            frames.back().data.insert(frames.back().data.end(), data + 4, data + length);
        }
    }
    std::vector<std::pair<Frame, std::vector<std::uint8_t>>> out;
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (Frame& frame : frames) {
        std::vector<std::uint8_t> png(signature, signature + 8), head = ihdr;
        for (int i = 0; i < 4; ++i) {
            head[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(frame.width >> (24 - 8 * i));
            head[static_cast<std::size_t>(4 + i)] = static_cast<std::uint8_t>(frame.height >> (24 - 8 * i));
        }
        PutChunk(png, "IHDR", head.data(), head.size());
        PutChunk(png, "PLTE", plte.data(), plte.size());
        PutChunk(png, "tRNS", trns.data(), trns.size());
        PutChunk(png, "IDAT", frame.data.data(), frame.data.size());
        PutChunk(png, "IEND", nullptr, 0);
        out.emplace_back(std::move(frame), std::move(png));
    }
    return out;
}

std::vector<std::uint8_t> TopRowFirst(const kavelo::PixelView& view) {
    std::vector<std::uint8_t> out;
    for (std::int32_t r = view.height; r-- > 0;)
        out.insert(out.end(), view.pixels.begin() + r * view.width, view.pixels.begin() + (r + 1) * view.width);
    return out;
}

void CheckColours(const Decoded& decoded, const kavelo::Palette& palette) {
    if (decoded.colours.size() != 3 * 256 || decoded.alphas != std::vector<std::uint8_t>{0}) __builtin_trap();
    for (std::size_t i = 0; i < 256; ++i) {
        const std::uint32_t entry = i < palette.size() ? palette[i] : 0;
        if (decoded.colours[3 * i] != ((entry >> 16) & 0xFF) || decoded.colours[3 * i + 1] != ((entry >> 8) & 0xFF) ||
            decoded.colours[3 * i + 2] != (entry & 0xFF))
            __builtin_trap();
    }
}

}  // namespace

// Input: width − 1 (bits 0 to 5) and a tall flag (bit 7), palette size,
// four frame rectangles (four bytes each), then the colour indices of the
// canvas, bottom row first. A tall canvas repeats them over more than 64 KiB
// of rows, the size from which large pictures take their own compressor.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kHead = 2 + 16;
    constexpr int kTallRowBytes = 70000;
    if (size <= kHead) return 0;
    const int width = 1 + data[0] % 64;
    const bool tall = (data[0] & 0x80) != 0;
    kavelo::Palette palette(data[1]);
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint32_t>(i * 0x010305u + data[1]);
    std::vector<std::uint8_t> pixels(data + kHead, data + size);
    int height = static_cast<int>(pixels.size()) / width;
    if (height == 0 || height > 512) return 0;
    if (tall) {
        height = kTallRowBytes / (width + 1) + 1;
        const std::size_t given = pixels.size();
        pixels.resize(static_cast<std::size_t>(width * height));
        for (std::size_t i = given; i < pixels.size(); ++i) pixels[i] = pixels[i - given];
    }
    const kavelo::PixelView canvas{width, height, pixels};

    const Decoded png = Decode(kavelo::EncodePng(canvas, palette));
    if (png.width != static_cast<std::uint32_t>(width) || png.height != static_cast<std::uint32_t>(height)) __builtin_trap();
    if (png.pixels != TopRowFirst(canvas)) __builtin_trap();
    CheckColours(png, palette);

    // Frame 0 is the canvas; the others take the first pixels as pictures
    // of their own sizes, at places inside it.
    std::vector<kavelo::ApngFrame> frames = {{0, 0, canvas, kavelo::DelayFraction(data[2], 1 + data[3])}};
    for (std::size_t k = 0; k < 4; ++k) {
        const std::uint8_t* r = data + 2 + 4 * k;
        const int x = r[0] % width, y = r[1] % height;
        const int w = 1 + r[2] % (width - x), h = 1 + r[3] % (height - y);
        const kavelo::PixelView picture{w, h, std::span(pixels).first(static_cast<std::size_t>(w * h))};
        frames.push_back({x, y, picture, kavelo::DelayFraction(std::uint64_t{r[0]} << 40 | r[3], 1 + r[1])});
    }
    const auto apng = kavelo::EncodeApng(width, height, frames, palette);
    if (Decode(apng).pixels != png.pixels) __builtin_trap();  // what viewers without APNG show
    const auto split = SplitFrames(apng);
    if (split.size() != frames.size()) __builtin_trap();
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const auto& [frame, file] = split[k];
        if (frame.x != static_cast<std::uint32_t>(frames[k].left) || frame.y != static_cast<std::uint32_t>(frames[k].top))
            __builtin_trap();
        const Decoded decoded = Decode(file);
        if (decoded.pixels != TopRowFirst(frames[k].picture)) __builtin_trap();
        CheckColours(decoded, palette);
    }
    return 0;
}
