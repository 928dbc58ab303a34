// The run-length decoder on one raw record: the first 40 bytes are the
// index record, the rest is the data record.
#include <cstring>

#include "archive_error.h"
#include "fuzz_input.h"
#include "picture_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kavelo;
    if (size < kIndexRecordSize) return 0;
    PictureInfo info;
    std::memcpy(&info, data, sizeof info);
    const std::vector<std::uint8_t> record(data + kIndexRecordSize, data + size);
    // Half the inputs keep their own length field, half describe the record.
    if ((info.reserved[0] & 1) == 0) info.dataLength = static_cast<std::uint32_t>(record.size());
    if (kavelo::fuzz::TooLargeToBother(info, record)) return 0;
    std::vector<std::uint8_t> pixels;
    try {
        const std::int32_t paletteLength = DecodePicture(info, record, pixels);
        if (paletteLength != kNotDecodable) {
            // What the readers rely on: the grid is there, the palette after it.
            const std::uint64_t grid = static_cast<std::uint64_t>(info.width) * static_cast<std::uint64_t>(info.height);
            if (pixels.size() < grid + static_cast<std::uint64_t>(paletteLength)) __builtin_trap();
        }
    } catch (const ArchiveError&) {
    }
    return 0;
}
