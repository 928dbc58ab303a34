#pragma once

// Independent readers of the PNG files the export writes: whole files
// through libpng, APNG frames cut out by a reader written from the APNG
// chunk definitions (acTL, fcTL, fdAT) and each fed to libpng as a PNG of
// its own, and Qt's image reader for what a viewer shows.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kavelo::test {

struct PngRead {
    bool ok = false;
    std::string problem;
    std::uint32_t width = 0, height = 0;
    int bitDepth = 0, colourType = -1, interlace = -1;
    std::vector<std::uint32_t> colours;  // PLTE, blue in the low byte
    std::vector<std::uint8_t> alphas;    // tRNS as stored
    std::vector<std::uint8_t> pixels;    // indices, top row first
};

namespace detail {
struct PngInput {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at = 0;
};
inline void PngReadBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
    if (input->bytes->size() - input->at < count) png_error(png, "read past the end");
    std::memcpy(out, input->bytes->data() + input->at, count);
    input->at += count;
}
inline void PngError(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}
inline void PngWarning(png_structp, png_const_charp) {}
}  // namespace detail

// Reads a PNG with libpng, keeping the colour indices as stored. Unknown
// chunks (acTL, fcTL, fdAT) are skipped as libpng skips them.
inline PngRead ReadPngWithLibpng(const std::vector<std::uint8_t>& bytes) {
    PngRead out;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &out.problem, detail::PngError, detail::PngWarning);
    png_infop info = png_create_info_struct(png);
    detail::PngInput input{&bytes};
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return out;
    }
    png_set_read_fn(png, &input, detail::PngReadBytes);
    png_read_info(png, info);
    out.width = png_get_image_width(png, info);
    out.height = png_get_image_height(png, info);
    out.bitDepth = png_get_bit_depth(png, info);
    out.colourType = png_get_color_type(png, info);
    out.interlace = png_get_interlace_type(png, info);
    png_colorp palette = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &palette, &count) != 0)
        for (int i = 0; i < count; ++i)
            out.colours.push_back(static_cast<std::uint32_t>(palette[i].blue | (palette[i].green << 8) | (palette[i].red << 16)));
    png_bytep alpha = nullptr;
    int alphaCount = 0;
    if (png_get_tRNS(png, info, &alpha, &alphaCount, nullptr) != 0) out.alphas.assign(alpha, alpha + alphaCount);
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    for (std::uint32_t r = 0; r < out.height; ++r) rows.push_back(out.pixels.data() + static_cast<std::size_t>(r) * out.width);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    out.ok = true;
    return out;
}

struct ApngFrameRead {
    std::uint32_t width = 0, height = 0, x = 0, y = 0;
    std::uint16_t delayNumerator = 0, delayDenominator = 0;
    int dispose = -1, blend = -1;
    PngRead image;  // the frame's own pixels, through libpng
};

struct ApngRead {
    bool ok = false;
    std::string problem;
    std::uint32_t frameCount = 0, plays = 0;  // acTL
    bool defaultImageIsFrame0 = false;        // an fcTL stands before the IDAT
    std::vector<ApngFrameRead> frames;
};

namespace detail {
inline std::uint32_t Be32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) << 24 | static_cast<std::uint32_t>(at[1]) << 16 |
           static_cast<std::uint32_t>(at[2]) << 8 | at[3];
}
inline void PutChunk(std::vector<std::uint8_t>& png, const char* type, const std::uint8_t* data, std::size_t size) {
    const auto length = static_cast<std::uint32_t>(size);
    for (int i = 3; i >= 0; --i) png.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data, data + size);
    const auto crc = static_cast<std::uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(4 + size)));
    for (int i = 3; i >= 0; --i) png.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
}
}  // namespace detail

// Splits an APNG into its frames: checks the signature, every chunk's CRC,
// that fcTL and fdAT sequence numbers run 0, 1, 2 …, and that acTL counts
// the frames; then wraps each frame's data (IDAT for a frame 0 whose fcTL
// precedes it, fdAT without its sequence number otherwise) in a PNG of the
// frame's size with the file's PLTE and tRNS, and reads it with libpng.
inline ApngRead ReadApngFrames(const std::vector<std::uint8_t>& bytes) {
    ApngRead out;
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), signature, 8) != 0) {
        out.problem = "no PNG signature";
        return out;
    }
    std::vector<std::uint8_t> ihdr, plte, trns;
    struct Pending {
        ApngFrameRead frame;
        std::vector<std::uint8_t> data;
    };
    std::vector<Pending> frames;
    std::uint32_t nextSequence = 0;
    bool seenIdat = false;
    bool ended = false;
    std::size_t at = 8;
    while (at < bytes.size()) {
        if (bytes.size() - at < 12) {
            out.problem = "chunk cut short";
            return out;
        }
        const std::uint32_t length = detail::Be32(bytes.data() + at);
        if (bytes.size() - at - 12 < length) {
            out.problem = "chunk runs past the end";
            return out;
        }
        const std::string type(reinterpret_cast<const char*>(bytes.data() + at + 4), 4);
        const std::uint8_t* data = bytes.data() + at + 8;
        const auto crc = static_cast<std::uint32_t>(crc32(0, bytes.data() + at + 4, static_cast<uInt>(4 + length)));
        if (crc != detail::Be32(data + length)) {
            out.problem = "bad CRC in " + type;
            return out;
        }
        at += 12 + length;
        if (type == "IHDR") {
            ihdr.assign(data, data + length);
        } else if (type == "PLTE") {
            plte.assign(data, data + length);
        } else if (type == "tRNS") {
            trns.assign(data, data + length);
        } else if (type == "acTL" && length == 8) {
            out.frameCount = detail::Be32(data);
            out.plays = detail::Be32(data + 4);
        } else if (type == "fcTL" && length == 26) {
            if (detail::Be32(data) != nextSequence++) {
                out.problem = "fcTL out of sequence";
                return out;
            }
            Pending pending;
            ApngFrameRead& f = pending.frame;
            f.width = detail::Be32(data + 4);
            f.height = detail::Be32(data + 8);
            f.x = detail::Be32(data + 12);
            f.y = detail::Be32(data + 16);
            f.delayNumerator = static_cast<std::uint16_t>(data[20] << 8 | data[21]);
            f.delayDenominator = static_cast<std::uint16_t>(data[22] << 8 | data[23]);
            f.dispose = data[24];
            f.blend = data[25];
            if (!seenIdat) out.defaultImageIsFrame0 = true;
            frames.push_back(std::move(pending));
        } else if (type == "IDAT") {
            seenIdat = true;
            if (out.defaultImageIsFrame0 && frames.size() == 1) frames[0].data.insert(frames[0].data.end(), data, data + length);
        } else if (type == "fdAT") {
            if (length < 4 || detail::Be32(data) != nextSequence++ || frames.empty()) {
                out.problem = "fdAT out of sequence";
                return out;
            }
            frames.back().data.insert(frames.back().data.end(), data + 4, data + length);
        } else if (type == "IEND") {
            ended = true;
            break;
        }
    }
    if (!ended || ihdr.size() != 13 || out.frameCount != frames.size()) {
        out.problem = "no IEND, no IHDR or a frame count that acTL does not give";
        return out;
    }
    for (Pending& pending : frames) {
        std::vector<std::uint8_t> png(signature, signature + 8);
        std::vector<std::uint8_t> head = ihdr;
        for (int i = 0; i < 4; ++i) {
            head[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(pending.frame.width >> (24 - 8 * i));
            head[static_cast<std::size_t>(4 + i)] = static_cast<std::uint8_t>(pending.frame.height >> (24 - 8 * i));
        }
        detail::PutChunk(png, "IHDR", head.data(), head.size());
        if (!plte.empty()) detail::PutChunk(png, "PLTE", plte.data(), plte.size());
        if (!trns.empty()) detail::PutChunk(png, "tRNS", trns.data(), trns.size());
        detail::PutChunk(png, "IDAT", pending.data.data(), pending.data.size());
        detail::PutChunk(png, "IEND", nullptr, 0);
        pending.frame.image = ReadPngWithLibpng(png);
        if (!pending.frame.image.ok) {
            out.problem = "libpng refuses a frame: " + pending.frame.image.problem;
            return out;
        }
        out.frames.push_back(std::move(pending.frame));
    }
    out.ok = true;
    return out;
}

// What Qt's image reader makes of a file, as 32-bit ARGB.
inline QImage ReadWithQt(const std::vector<std::uint8_t>& bytes) {
    QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    const QImage image = reader.read();
    EXPECT_FALSE(image.isNull()) << reader.errorString().toStdString();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Index 0 transparent, every other index opaque in its palette colour:
// empty when Qt shows exactly that for the given indices (top row first).
inline std::string QtShowsIndices(const QImage& image, int width, int height, const std::vector<std::uint8_t>& topFirst,
                                  const std::vector<std::uint32_t>& colours) {
    if (image.width() != width || image.height() != height) return "size differs";
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t index = topFirst[static_cast<std::size_t>(y * width + x)];
            const QRgb pixel = image.pixel(x, y);
            const std::uint32_t colour = index < colours.size() ? colours[index] : 0;
            const bool ok = index == 0 ? qAlpha(pixel) == 0
                                       : qAlpha(pixel) == 255 && (pixel & 0xFFFFFFu) == (colour & 0xFFFFFFu);
            if (!ok) return "pixel " + std::to_string(x) + "," + std::to_string(y) + " of index " + std::to_string(index);
        }
    return {};
}

}  // namespace kavelo::test
