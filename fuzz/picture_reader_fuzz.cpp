// The whole picture reader on a fuzzed index file and data file.
#include <cstring>

#include "archive_error.h"
#include "picture_decoder.h"
#include "fuzz_input.h"
#include "picture_fields.h"
#include "picture_reader.h"

// Splits the input into an index file and a data file, opens them as the Ex archives of one table,
// then reads pictures singly and through ScanPictures. An ArchiveError from a single read is an
// accepted outcome, while a difference between scanned and single fields traps.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kavelo;
    auto parts = fuzz::SplitParts(data, size, 2);
    fuzz::ShrinkPictureRecords(parts[0], 0);
    const auto folder = fuzz::ScratchFolder();
    fuzz::WriteScratch(folder / "index.bin", parts[0]);
    fuzz::WriteScratch(folder / "data.bin", parts[1]);
    ArchiveTable table;
    table.Reset(16);
    table.entry(DataSet::Ex, ArchiveKind::PictureIndex).Open(folder / "index.bin");
    table.entry(DataSet::Ex, ArchiveKind::PictureData).Open(folder / "data.bin");
    PictureImage image;
    const std::int32_t count = PictureCount(table, DataSet::Ex);
    // Tries the numbers just outside both ends too: with 3 pictures, n runs from -1 to 3. The
    // bound of 16 limits the work per input.
    for (std::int32_t n = -1; n <= count && n < 16; ++n) {
        try {
            PictureInfo info;
            std::vector<std::uint8_t> record;
            ReadPictureRecord(table, DataSet::Ex, n, info, record);
            if (fuzz::TooLargeToBother(info, record, 1u << 16)) continue;
            ReadPicture(table, DataSet::Ex, n, image, true);
            if (image.ownPalette.size() > image.pixels.size() / 3) __builtin_trap();
        } catch (const ArchiveError&) {
        }
    }
    // The listing's scan, through a reader's window, gives the fields that
    // single reads give.
    std::int32_t n = 0;
    // n advances once per callback, so the scan must visit pictures in order from 0 and reach each
    // one.
    ScanPictures(table, DataSet::Ex, true, [&](const PictureFields& scanned) {
        const PictureFields single = ReadPictureFields(table, DataSet::Ex, n++, true);
        if (scanned.values != single.values || scanned.headerRead != single.headerRead ||
            scanned.error != single.error)
            __builtin_trap();
    });
    if (n != count) __builtin_trap();
    return 0;
}
