// The animation reader on fuzzed animation files with the pictures they
// name: scan every record, load what the scan found, lay the runs out.
#include <cstring>

#include "animation.h"
#include "archive_error.h"
#include "fuzz_input.h"
#include "picture_decoder.h"

// An ArchiveError is an accepted answer to bad input; a trap or an exception of another type ends
// the process and so counts as a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kavelo;
    auto parts = fuzz::SplitParts(data, size, 4);
    // An animation decodes many pictures: small ones keep the fuzzer on the
    // animation reader instead of on clearing picture buffers.
    fuzz::ShrinkPictureRecords(parts[2], 6);
    if (!fuzz::ShrinkOwnPalettes(parts[2], parts[3])) return 0;
    // Odd inputs read as V3 (20-byte headers, mirroring, hidden palettes),
    // even ones as Ex (12-byte headers).
    const DataSet set = (size & 1) ? DataSet::V3 : DataSet::Ex;
    const auto folder = fuzz::ScratchFolder();
    // The order must match the parts: the shrinking above treats part 2 as the picture index and
    // part 3 as the picture data.
    const char* names[] = {"anime-index.bin", "anime-data.bin", "picture-index.bin", "picture-data.bin"};
    for (int i = 0; i < 4; ++i) fuzz::WriteScratch(folder / names[i], parts[static_cast<std::size_t>(i)]);

    ArchiveTable table;
    table.Reset(16);
    table.entry(set, ArchiveKind::AnimationIndex).Open(folder / names[0]);
    table.entry(set, ArchiveKind::AnimationData).Open(folder / names[1]);
    table.entry(set, ArchiveKind::PictureIndex).Open(folder / names[2]);
    table.entry(set, ArchiveKind::PictureData).Open(folder / names[3]);
    AnimationLibrary library(table);
    const std::int32_t count = AnimationCount(table, set);
    // At most 8 records are tried, which bounds the time one input can take.
    for (std::int32_t record = 0; record < count && record < 8; ++record) {
        try {
            const SequenceScan scan = library.ScanSequences(set, record);
            const HeldAnimationInfo held{set, record, scan.info};
            // Asks for the first sequence and for the highest direction and action the scan found;
            // both are the same request when those are 0.
            const std::int32_t requests[][2] = {{0, 0}, {scan.highestDirection, scan.highestAction}};
            for (const auto& request : requests) {
                LoadedAnimation animation;
                try {
                    library.LoadAnimation(set, record, request[0], request[1], animation, &held);
                } catch (const ArchiveError&) {
                    continue;
                }
                // Each frame must have one entry in frameRuns, and each entry must be a valid
                // index into runs.
                if (animation.frameRuns.size() != static_cast<std::size_t>(animation.sequence.frameCount)) __builtin_trap();
                for (const auto run : animation.frameRuns)
                    if (run < 0 || static_cast<std::size_t>(run) >= animation.runs.size()) __builtin_trap();
                NormaliseRunOffsets(animation.runs);
                // The canvas is measured from 0 to the furthest right and bottom edges, hence
                // after normalising: offset 10 and width 20 need 30.
                std::int64_t width = 0, height = 0;
                for (const auto& run : animation.runs) {
                    width = std::max<std::int64_t>(width, std::int64_t{run.image.info.offsetX} + run.image.info.width);
                    height = std::max<std::int64_t>(height, std::int64_t{run.image.info.offsetY} + run.image.info.height);
                }
                // Widths and heights were cut to 6 bits, at most 63, but offsets were not, so
                // small pictures far apart can still ask for a huge canvas. Those above 65536
                // pixels are skipped.
                if (width * height > (1 << 16)) continue;
                for (const auto& run : animation.runs) {
                    try {
                        const auto canvas = ComposeRunOnCanvas(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), run);
                        // A composed canvas must hold exactly one element per pixel, whatever part
                        // of it the picture covers.
                        if (canvas.size() != static_cast<std::size_t>(width * height)) __builtin_trap();
                    } catch (const ArchiveError&) {
                    }
                }
            }
        } catch (const ArchiveError&) {
        }
    }
    return 0;
}
