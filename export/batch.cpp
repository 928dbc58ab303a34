#include "batch.h"

#include <algorithm>
#include <exception>

#include "bmp.h"
#include "file_names.h"
#include "item_export.h"
#include "palette_files.h"

namespace kavelo {

namespace {

// Items the loop will visit: count at most, and none at or past the end.
// Widened so that first + i cannot overflow.
std::int32_t Total(std::int64_t first, std::int32_t count, std::int64_t end) {
    const std::int64_t total = std::min<std::int64_t>(count, end - first);
    return total > 0 ? static_cast<std::int32_t>(total) : 0;
}

bool Cancelled(BatchProgress* progress) { return progress != nullptr && progress->cancelled(); }

void Report(BatchProgress* progress, std::int32_t done, std::int32_t total) {
    if (progress != nullptr) progress->progress(done, total);
}

}  // namespace

BatchResult ExportPictures(const PictureBatch& batch, const PictureImage* current, ArchiveTable& table,
                           const Palette& global, BatchProgress* progress) {
    BatchResult result;
    const std::int32_t total = Total(batch.first, batch.count, PictureCount(table, batch.set));
    PictureImage read;
    for (std::int32_t i = 0; i < total; ++i) {
        if (Cancelled(progress)) {
            result.cancelled = true;
            break;
        }
        const std::int32_t number = batch.first + i;
        try {
            // Without a picture on display (or with a number no picture has)
            // item 0 is read like the others, and a bad number fails with
            // the reader's range text.
            const PictureImage* item = current;
            if (i > 0 || item == nullptr || number < 0) {
                ReadPicture(table, batch.set, number, read, true);
                item = &read;
            }
            const std::string base = PictureBaseName(batch.target.folder, batch.target.prefix, batch.set, number);
            const Palette& palette = ChoosePalette(item->ownPalette, global);
            if (batch.target.gif) {
                SavePictureAsGif(base, *item, palette);
            } else {
                WriteBmp(base, *item, palette);
            }
        } catch (const std::exception& error) {
            result.failure = error.what();
            break;
        }
        ++result.itemsWritten;
        ++result.filesWritten;
        Report(progress, i + 1, total);
    }
    return result;
}

BatchResult ExportAnimations(const AnimationBatch& batch, const LoadedAnimation* current, AnimationLibrary& library,
                             const ArchiveTable& table, const Palette& global, BatchProgress* progress) {
    BatchResult result;
    const std::int64_t end = std::int64_t{RecordBase(batch.set)} + AnimationCount(table, batch.set);
    const std::int32_t total = Total(batch.firstRecord, batch.count, end);
    LoadedAnimation loaded;
    for (std::int32_t i = 0; i < total; ++i) {
        if (Cancelled(progress)) {
            result.cancelled = true;
            break;
        }
        const std::int32_t record = batch.firstRecord + i;
        const LoadedAnimation* item = current;
        if (record < RecordBase(batch.set)) {
            item = nullptr;  // never offered to the user, so never exported
        } else if (i > 0 || item == nullptr) {
            try {
                library.LoadAnimation(batch.set, record, batch.direction, batch.action, loaded);
                NormaliseRunOffsets(loaded.runs);
                item = &loaded;
            } catch (const std::exception&) {
                item = nullptr;
            }
        }
        // A sequence without frames has no delays and nothing to show: it
        // is skipped like one that failed to load.
        const auto delays = item != nullptr ? RunDelays(item->sequence, item->runs) : std::nullopt;
        if (!delays || item->runs.empty()) {
            ++result.itemsSkipped;
            Report(progress, i + 1, total);
            continue;
        }

        try {
            const std::string base = AnimationBaseName(batch.target.folder, batch.target.prefix, batch.set, record,
                                                       batch.direction, batch.action);
            const Palette& palette = ChoosePalette(item->palette, global);
            if (batch.target.gif) {
                SaveAnimationAsGif(base, item->runs, *delays, palette);
                ++result.filesWritten;
            } else {
                SaveAnimationAsBmps(base, item->runs, palette, &result.filesWritten);
            }
        } catch (const std::exception& error) {
            result.failure = error.what();
            break;
        }
        ++result.itemsWritten;
        Report(progress, i + 1, total);
    }
    return result;
}

}  // namespace kavelo
