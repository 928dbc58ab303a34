#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "animation.h"
#include "archive_table.h"
#include "data_set.h"
#include "export_format.h"
#include "palette.h"
#include "picture_reader.h"

namespace kavelo {

// Where and how a batch writes: the folder (empty, or ending with a
// separator; created with its parents when missing), the file-name prefix,
// the format, and how many threads encode and write the items (1 or less:
// all on the calling thread).
struct ExportTarget {
    std::string folder;
    std::string prefix;
    ExportFormat format = ExportFormat::Bmp;
    std::int32_t jobs = 1;
};

// Which items of a batch's range are written: given the item's number (a
// picture's physical number, an animation's absolute record number), false
// passes the item over. Called on the batch's thread, in item order, before
// the item is read. Empty: every item.
using ItemFilter = std::function<bool(std::int32_t number)>;

// The threads a batch is given unless asked for another number: one per
// core, at least one and at most kMaxBatchJobs.
inline constexpr std::int32_t kMaxBatchJobs = 64;
std::int32_t DefaultBatchJobs();

// Items one batch writes at most, as the save dialog and --count take them.
inline constexpr std::int32_t kMaxBatchCount = 5000;
// The file-name prefix a batch is given when none is asked for.
inline constexpr const char* kDefaultPrefix = "KV";

// Pictures first, first + 1, … of one DataSet, count of them at most.
struct PictureBatch {
    ExportTarget target;
    DataSet set = DataSet::Base;
    std::int32_t first = 0;  // physical number
    std::int32_t count = 0;
    ItemFilter where = nullptr;
};

// Records firstRecord, firstRecord + 1, … of one DataSet (absolute record
// numbers), each in one direction and action.
struct AnimationBatch {
    ExportTarget target;
    DataSet set = DataSet::Base;
    std::int32_t firstRecord = 0;
    std::int32_t direction = 0;
    std::int32_t action = 0;
    std::int32_t count = 0;
    ItemFilter where = nullptr;
};

// How a long batch reports to whoever runs it: the window shows a progress
// dialog, the command line a progress line. Both calls come from the thread
// that runs the batch, between items, in item order.
class BatchProgress {
public:
    virtual ~BatchProgress() = default;
    // done of total items handled (written or skipped).
    virtual void progress(std::int32_t done, std::int32_t total) = 0;
    // True stops the batch before its next item.
    virtual bool cancelled() = 0;
};

struct BatchResult {
    std::int32_t itemsWritten = 0;
    std::int32_t itemsSkipped = 0;  // animation records that could not be loaded
    std::int32_t itemsNotMatching = 0;  // passed over by the batch's filter
    std::int32_t filesWritten = 0;
    bool cancelled = false;
    std::string failure;            // the text that ended the batch; empty when it ran to its end
    // The item it ended at: a picture's physical number or an animation's
    // absolute record number. None when no item was reached (a format the
    // batch cannot write).
    std::optional<std::int32_t> failedItem;
    // Pictures written whose data record runs past the end of the data file
    // (what is missing read as zeros, as the viewer shows them), in order.
    std::vector<std::int32_t> cutShort{};
};

// The folder a batch writes to as the user is told it: the target folder,
// or for none the current folder's full path.
std::string ShownFolder(const std::string& folder);

// What a batch that failed tells the user: the item it stopped at, the
// failure's text and how many files it wrote before, and where. Empty when
// the batch did not fail.
std::string StopText(const PictureBatch& batch, const BatchResult& result);
std::string StopText(const AnimationBatch& batch, const BatchResult& result);

// Both batches create the target folder, with its parents, before the first
// item; a folder that cannot be created or written ends the batch before
// it, with the open-failure text of the first file followed by the system's
// reason.

// Writes the pictures, BMP, GIF or PNG, each coloured by its own palette
// when it has one, else by the global palette (an animation format ends the
// batch before its first item). Item 0 is current, the picture on
// display (its own palette included), or, when there is none, read like the
// others. The batch stops quietly at the end of the DataSet; a failure to
// read or write a picture ends it, keeping the files already written.
// Both batches read the archives on the calling thread only, in item order,
// so that nothing is read past an item whose read fails. Items the batch's
// filter passes over are neither read nor written. With target.jobs above 1, that many
// threads encode and write the items read: the files, their names and bytes
// are those of one thread, and the results are taken in item order, so a
// failure ends the batch with the text of the first failing item in order,
// every item before it written. Items after it that were already being
// written when it failed may be written too; none is started after it.
BatchResult ExportPictures(const PictureBatch& batch, const PictureImage* current, const ArchiveTable& table,
                           const Palette& global, BatchProgress* progress = nullptr);

// Writes the animations, each as one animated GIF, one BMP per run, one
// APNG, one PNG per run or a sprite sheet with its JSON, coloured by its
// hidden palette when it has one, else by the global palette. Item 0 is current, the animation on display (its runs
// normalised), or, when there is none, loaded like the others. A record
// that cannot be loaded (none of it in this direction and action, damaged,
// no frames) is skipped without a message; the batch stops quietly at the
// last record of the index, and a write failure ends it.
BatchResult ExportAnimations(const AnimationBatch& batch, const LoadedAnimation* current, AnimationLibrary& library,
                             const ArchiveTable& table, const Palette& global, BatchProgress* progress = nullptr);

}  // namespace kavelo
