// The run-length encoder, then the decoder: any bytes as a picture's
// colour indices and own palette, of every version, must come back as they
// went in, in a record never longer than the raw one.
#include <cstdint>
#include <cstring>
#include <vector>

#include "picture_decoder.h"
#include "run_encoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    // Byte 0: the model's version; bytes 1-2: the width; byte 3: how many
    // of the remaining bytes are the own palette (versions 2 and above).
    const std::uint8_t version = data[0];
    const std::size_t width = 1 + (data[1] | (data[2] << 8)) % 512;
    const std::uint8_t* rest = data + 4;
    const std::size_t restSize = size - 4;
    const std::size_t paletteSize = version >= 2 ? std::min<std::size_t>(data[3] * 3u, restSize) : 0;
    const std::size_t height = (restSize - paletteSize) / width;
    if (height == 0) return 0;
    const std::vector<std::uint8_t> pixels(rest, rest + width * height);
    const std::vector<std::uint8_t> palette(rest + restSize - paletteSize, rest + restSize);

    std::vector<std::uint8_t> model(20, 0xA5);
    model[kavelo::kVersionOffset] = version;
    const auto record = kavelo::EncodePictureRecord(model, pixels, palette);
    const std::size_t header = version >= 2 ? kavelo::kLongHeaderSize : kavelo::kShortHeaderSize;
    if (record.size() > header + pixels.size() + palette.size()) __builtin_trap();
    if (std::memcmp(record.data(), model.data(), 2) != 0) __builtin_trap();

    kavelo::PictureInfo info{};
    info.width = static_cast<std::int32_t>(width);
    info.height = static_cast<std::int32_t>(height);
    info.dataLength = static_cast<std::uint32_t>(record.size());
    std::vector<std::uint8_t> decoded;
    if (kavelo::DecodePicture(info, record, decoded) != static_cast<std::int32_t>(palette.size())) __builtin_trap();
    if (decoded.size() != pixels.size() + palette.size()) __builtin_trap();
    if (std::memcmp(decoded.data(), pixels.data(), pixels.size()) != 0) __builtin_trap();
    if (!palette.empty() && std::memcmp(decoded.data() + pixels.size(), palette.data(), palette.size()) != 0)
        __builtin_trap();
    return 0;
}
