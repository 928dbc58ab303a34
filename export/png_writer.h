#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "palette.h"
#include "pixel_view.h"

namespace kavelo {

// PNG files of 8-bit indexed pictures (colour type 3), and APNG animations
// of them, written chunk by chunk: the PNG library cannot write the APNG
// chunks acTL, fcTL and fdAT. Every file carries the 256 colours the BMP of
// the same picture has (black where the palette has none) and a tRNS chunk
// that makes index 0 fully transparent and every other index opaque.

// How long an APNG frame stays: numerator ÷ denominator seconds, both
// 16-bit as fcTL stores them. A numerator of 0 asks for the next frame as
// soon as possible.
struct FrameDelay {
    std::uint16_t numerator = 0;
    std::uint16_t denominator = 1;
};

// numerator ÷ denominator seconds (denominator above 0) as a FrameDelay:
// exact when the reduced fraction has 16-bit terms, else the closest
// fraction that has; 65535 seconds at most.
FrameDelay DelayFraction(std::uint64_t numerator, std::uint64_t denominator);

// One frame of an APNG: a picture placed at (left, top) of the canvas.
struct ApngFrame {
    std::int32_t left = 0;
    std::int32_t top = 0;
    PixelView picture;
    FrameDelay delay;
};

// The bytes of a PNG file of one picture. Raises an ExportError for a
// picture without pixels.
std::vector<std::uint8_t> EncodePng(const PixelView& picture, const Palette& palette);

// The bytes of an APNG that loops for ever. Frame 0 is also the image that
// viewers without APNG support show, so it must cover the whole canvas at
// (0, 0); every other frame must lie inside it. Each frame replaces the
// canvas: what lies outside it is transparent. Raises an ExportError for
// frames that break these rules.
std::vector<std::uint8_t> EncodeApng(std::int32_t width, std::int32_t height, const std::vector<ApngFrame>& frames,
                                     const Palette& palette);

// Writes base name + ".png" from EncodePng. Fails with
// "打开文件[" base name "]失败" when the file cannot be created.
void WritePng(const std::string& baseName, const PixelView& picture, const Palette& palette);

// Writes bytes to fileName.
void WriteWholeFile(const std::string& fileName, std::span<const std::uint8_t> bytes);

}  // namespace kavelo
