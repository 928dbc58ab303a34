// EncodeLzw, then an independent GIF decoder (giflib): the indices that come
// back must be the ones that went in, in the order of the picture's rows.
#include <gif_lib.h>

#include <cstring>
#include <vector>

#include "lzw.h"

namespace {

struct Reader {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int count) {
    auto* reader = static_cast<Reader*>(gif->UserData);
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), reader->bytes->size() - reader->at);
    std::memcpy(out, reader->bytes->data() + reader->at, n);
    reader->at += n;
    return static_cast<int>(n);
}

// A minimal GIF around the image data, enough for the decoder.
std::vector<std::uint8_t> WrapInGif(int width, int height, const std::vector<std::uint8_t>& imageData) {
    std::vector<std::uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a'};
    auto put16 = [&](int v) {
        gif.push_back(static_cast<std::uint8_t>(v));
        gif.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    put16(width);
    put16(height);
    gif.insert(gif.end(), {0xF7, 0x00, 0x00});
    gif.insert(gif.end(), 768, 0);
    gif.push_back(0x2C);
    put16(0);
    put16(0);
    put16(width);
    put16(height);
    gif.push_back(0x00);
    gif.insert(gif.end(), imageData.begin(), imageData.end());
    gif.push_back(0x3B);
    return gif;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int width = 1 + data[0] % 128;
    const std::vector<std::uint8_t> pixels(data + 1, data + size);
    const int height = static_cast<int>(pixels.size()) / width;
    if (height == 0 || height > 0xFFFF) return 0;
    std::vector<std::uint8_t> encoded;
    kavelo::EncodeLzw(width, height, pixels, encoded);

    const auto file = WrapInGif(width, height, encoded);
    Reader reader{&file};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
    if (gif == nullptr) __builtin_trap();
    if (DGifSlurp(gif) != GIF_OK || gif->ImageCount != 1) __builtin_trap();
    const GifByteType* raster = gif->SavedImages[0].RasterBits;
    // The GIF's first row is the picture's top row: the last stored row.
    for (int y = 0; y < height; ++y)
        if (std::memcmp(raster + y * width, pixels.data() + (height - 1 - y) * width, static_cast<std::size_t>(width)) != 0)
            __builtin_trap();
    DGifCloseFile(gif, &error);
    return 0;
}
