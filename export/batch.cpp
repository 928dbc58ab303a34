#include "batch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <cerrno>
#include <exception>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "bmp.h"
#include "export_error.h"
#include "file_names.h"
#include "item_export.h"
#include "native_path.h"
#include "palette_files.h"
#include "sprite_sheet.h"

namespace kavelo {

namespace {

// Items the loop will visit: count at most, and none at or past the end.
// Widened so that first + i cannot overflow.
std::int32_t Total(std::int64_t first, std::int32_t count, std::int64_t end) {
    const std::int64_t total = std::min<std::int64_t>(count, end - first);
    return total > 0 ? static_cast<std::int32_t>(total) : 0;
}

// The part of one item that needs no archive: encode and write its files,
// counting each complete file. Throws on failure.
using ItemWrite = std::function<void(std::int32_t& filesWritten)>;

// Reads item i on the batch's thread. An empty write means the item is
// skipped; an exception, that reading it failed.
using ItemRead = std::function<ItemWrite(std::int32_t i)>;

struct ItemOutcome {
    enum class State { Written, Skipped, NotMatching, Failed, NotStarted } state = State::Written;
    std::int32_t files = 0;
    std::exception_ptr error;
};

ItemOutcome RunWrite(const ItemWrite& write) {
    ItemOutcome outcome;
    try {
        write(outcome.files);
    } catch (...) {
        outcome.state = ItemOutcome::State::Failed;
        outcome.error = std::current_exception();
    }
    return outcome;
}

// Counts item outcomes in item order into a BatchResult and reports
// progress; the first failure ends the count with its text.
class Tally {
public:
    // first: the number of item 0, which a failure is reported by.
    Tally(std::int32_t total, std::int32_t first, BatchProgress* progress)
        : total_(total), first_(first), progress_(progress) {}

    // False once a failure has ended the batch. A failure that carries no
    // text of ours is passed on to the caller.
    bool Add(std::int32_t i, const ItemOutcome& outcome) {
        result_.filesWritten += outcome.files;
        switch (outcome.state) {
            case ItemOutcome::State::Written: ++result_.itemsWritten; break;
            case ItemOutcome::State::Skipped: ++result_.itemsSkipped; break;
            case ItemOutcome::State::NotMatching: ++result_.itemsNotMatching; break;
            case ItemOutcome::State::NotStarted: return false;  // only ever after a failure
            case ItemOutcome::State::Failed:
                try {
                    std::rethrow_exception(outcome.error);
                } catch (const std::exception& error) {
                    result_.failure = error.what();
                    result_.failedItem = first_ + i;
                }
                return false;
        }
        if (progress_ != nullptr) progress_->progress(i + 1, total_);
        return true;
    }

    bool Cancelled() {
        if (progress_ == nullptr || !progress_->cancelled()) return false;
        result_.cancelled = true;
        return true;
    }

    const BatchResult& result() const { return result_; }

private:
    std::int32_t total_;
    std::int32_t first_;
    BatchProgress* progress_;
    BatchResult result_;
};

// Reads item i unless the filter passes it over; a filter that fails
// fails the item as a failed read would.
ItemOutcome Read(const ItemRead& read, const std::function<bool(std::int32_t)>& wanted, std::int32_t i,
                 ItemWrite& write) {
    ItemOutcome outcome;
    try {
        if (wanted && !wanted(i)) {
            outcome.state = ItemOutcome::State::NotMatching;
            return outcome;
        }
        write = read(i);
        if (!write) outcome.state = ItemOutcome::State::Skipped;
    } catch (...) {
        outcome.state = ItemOutcome::State::Failed;
        outcome.error = std::current_exception();
    }
    return outcome;
}

// Threads that run item writes and keep their outcomes until the batch's
// thread takes them in item order; that thread writes queued items too
// instead of waiting. The destructor drops the writes not yet started and
// waits for those running.
class WritePool {
public:
    // A system that refuses more threads gets the batch with those it gave:
    // the batch's own thread writes whatever no other thread takes.
    explicit WritePool(std::int32_t threads) {
        try {
            for (std::int32_t t = 0; t < threads; ++t) threads_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
        }
    }
    ~WritePool() {
        {
            std::lock_guard lock(mutex_);
            queue_.clear();
            closed_ = true;
        }
        queued_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }
    WritePool(const WritePool&) = delete;
    WritePool& operator=(const WritePool&) = delete;

    void Submit(std::int32_t i, ItemWrite write) {
        {
            std::lock_guard lock(mutex_);
            queue_.emplace_back(i, std::move(write));
        }
        queued_.notify_one();
    }

    // An outcome known without a write (a skip, a read failure).
    void Settle(std::int32_t i, ItemOutcome outcome) {
        std::lock_guard lock(mutex_);
        done_.emplace(i, std::move(outcome));
    }

    // The outcome of item i, waiting for it when wait is set.
    std::optional<ItemOutcome> Take(std::int32_t i, bool wait) {
        std::unique_lock lock(mutex_);
        if (wait) finished_.wait(lock, [&] { return done_.contains(i); });
        const auto found = done_.find(i);
        if (found == done_.end()) return std::nullopt;
        ItemOutcome outcome = std::move(found->second);
        done_.erase(found);
        return outcome;
    }

    // Runs a write that no thread has started yet on the calling thread;
    // false when there is none.
    bool RunOne() {
        std::pair<std::int32_t, ItemWrite> job;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) return false;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        Execute(job);
        return true;
    }

private:
    void Work() {
        for (;;) {
            std::pair<std::int32_t, ItemWrite> job;
            {
                std::unique_lock lock(mutex_);
                queued_.wait(lock, [&] { return closed_ || !queue_.empty(); });
                if (queue_.empty()) return;
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            Execute(job);
        }
    }

    void Execute(std::pair<std::int32_t, ItemWrite>& job) {
        ItemOutcome outcome;
        // After a failed item nothing later is started: one thread would
        // have stopped there.
        if (job.first > firstFailed_.load()) {
            outcome.state = ItemOutcome::State::NotStarted;
        } else {
            outcome = RunWrite(job.second);
            if (outcome.state == ItemOutcome::State::Failed) {
                std::int32_t seen = firstFailed_.load();
                while (job.first < seen && !firstFailed_.compare_exchange_weak(seen, job.first)) {
                }
            }
        }
        job.second = nullptr;  // the item's pictures go now, not at the next item
        {
            std::lock_guard lock(mutex_);
            done_.emplace(job.first, std::move(outcome));
        }
        finished_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable finished_;
    std::deque<std::pair<std::int32_t, ItemWrite>> queue_;
    std::map<std::int32_t, ItemOutcome> done_;
    bool closed_ = false;
    std::atomic<std::int32_t> firstFailed_{std::numeric_limits<std::int32_t>::max()};
    std::vector<std::thread> threads_;
};

// Items read, not yet counted, per thread: enough to keep every thread
// busy while the batch's thread reads, and a bound on the memory held.
constexpr std::int32_t kItemsInFlightPerJob = 2;

// The one loop of both batches: read item i on this thread, encode and write
// it here or on one of jobs - 1 more threads, count the outcomes in item
// order. This thread writes too when it has read far enough ahead: with no
// second core free, two threads handing every item over took up to half as
// long again as one thread alone.
// Items for which wanted(i) is false are counted as not matching and never
// read.
BatchResult RunBatch(std::int32_t total, std::int32_t first, std::int32_t jobs, BatchProgress* progress,
                     const std::function<bool(std::int32_t)>& wanted, const ItemRead& read) {
    Tally tally(total, first, progress);
    if (jobs <= 1 || total <= 1) {
        for (std::int32_t i = 0; i < total; ++i) {
            if (tally.Cancelled()) break;
            ItemWrite write;
            ItemOutcome outcome = Read(read, wanted, i, write);
            if (write) outcome = RunWrite(write);
            if (!tally.Add(i, outcome)) break;
        }
        return tally.result();
    }

    WritePool pool(jobs - 1);
    const std::int32_t window = jobs * kItemsInFlightPerJob;
    std::int32_t counted = 0;  // items whose outcome has been counted
    std::int32_t readCount = 0;  // items read
    bool ended = false;        // a failure has been counted
    // Counts the outcomes that are ready, in order; with wait, at least one,
    // writing queued items meanwhile.
    auto countReady = [&](bool wait) {
        while (!ended && counted < readCount) {
            std::optional<ItemOutcome> outcome = pool.Take(counted, false);
            if (!outcome) {
                if (!wait) return;
                if (pool.RunOne()) continue;
                outcome = pool.Take(counted, true);
            }
            wait = false;
            if (!tally.Add(counted, *outcome)) ended = true;
            ++counted;
        }
    };
    while (readCount < total && !ended) {
        countReady(readCount - counted >= window);
        if (ended || tally.Cancelled()) break;
        ItemWrite write;
        ItemOutcome outcome = Read(read, wanted, readCount, write);
        const bool readFailed = outcome.state == ItemOutcome::State::Failed;
        if (write) {
            pool.Submit(readCount, std::move(write));
        } else {
            pool.Settle(readCount, std::move(outcome));
        }
        ++readCount;
        if (readFailed) break;  // one thread would not read past it either
    }
    while (!ended && counted < readCount) countReady(true);
    return tally.result();
}

// The extension of the first file an item of the format writes.
const char* FirstExtension(ExportFormat format) {
    switch (format) {
        case ExportFormat::Bmp: return ".bmp";
        case ExportFormat::Gif: return ".gif";
        default: return ".png";  // PNG, APNG, and a sheet's picture before its JSON
    }
}

// Creates the target folder with its parents. The text of a folder that
// cannot be created or written: the open failure of the first file the
// batch would write, and why.
std::string PrepareFolder(const std::string& folder, const std::string& firstFile) {
    if (folder.empty()) return {};  // the current folder
    const std::filesystem::path path = PathFromUtf8(folder);
    if (const std::error_code error = MakeFolders(path))
        return ExportError(ExportMessage::OpenFailed, {firstFile}, error.message()).what();
    const std::string problem = FolderWriteProblem(path);
    return problem.empty() ? std::string() : ExportError(ExportMessage::OpenFailed, {firstFile}, problem).what();
}

// The name of an animation batch's first file, for PrepareFolder.
std::string FirstAnimationFile(const AnimationBatch& batch) {
    const std::string base = AnimationBaseName(batch.target.folder, batch.target.prefix, batch.set, batch.firstRecord,
                                               batch.direction, batch.action);
    const ExportFormat format = batch.target.format;
    return (format == ExportFormat::Bmp || format == ExportFormat::Png ? RunBaseName(base, 0) : base) +
           FirstExtension(format);
}

// The batch's filter by item index instead of item number.
std::function<bool(std::int32_t)> Wanted(const ItemFilter& where, std::int32_t first) {
    if (!where) return nullptr;
    return [&where, first](std::int32_t i) { return where(first + i); };
}

}  // namespace

std::int32_t DefaultBatchJobs() {
    const auto cores = static_cast<std::int32_t>(std::min<unsigned>(std::thread::hardware_concurrency(), kMaxBatchJobs));
    return std::max(cores, 1);
}

std::string ShownFolder(const std::string& folder) {
    if (!folder.empty()) return folder;
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (error) return "./";
    return Utf8FromPath(current / "");
}

std::string StopText(const PictureBatch& batch, const BatchResult& result) {
    if (result.failure.empty() || !result.failedItem) return result.failure;
    return MessageText(ExportMessage::PictureBatchStopped,
                       {std::to_string(*result.failedItem), result.failure, std::to_string(result.filesWritten),
                        ShownFolder(batch.target.folder)});
}

std::string StopText(const AnimationBatch& batch, const BatchResult& result) {
    if (result.failure.empty() || !result.failedItem) return result.failure;
    return MessageText(ExportMessage::AnimationBatchStopped,
                       {std::to_string(*result.failedItem), std::to_string(batch.direction),
                        std::to_string(batch.action), result.failure, std::to_string(result.filesWritten),
                        ShownFolder(batch.target.folder)});
}

BatchResult ExportPictures(const PictureBatch& batch, const PictureImage* current, const ArchiveTable& table,
                           const Palette& global, BatchProgress* progress) {
    const std::int32_t total = Total(batch.first, batch.count, PictureCount(table, batch.set));
    const ExportTarget& target = batch.target;
    BatchResult refused;
    if (!IsPictureFormat(target.format)) {
        refused.failure = MessageText(ExportMessage::NotPictureFormat, {std::string(FormatName(target.format))});
        return refused;
    }
    if (total > 0) {
        refused.failure = PrepareFolder(target.folder, PictureBaseName(target.folder, target.prefix, batch.set, batch.first) +
                                                           FirstExtension(target.format));
        if (!refused.failure.empty()) {
            refused.failedItem = batch.first;
            return refused;
        }
    }
    std::vector<std::int32_t> cutShort;  // items are read on this thread, in order
    BatchResult result = RunBatch(total, batch.first, target.jobs, progress, Wanted(batch.where, batch.first),
                                  [&](std::int32_t i) -> ItemWrite {
        const std::int32_t number = batch.first + i;
        // Without a picture on display (or with a number no picture has)
        // item 0 is read like the others, and a bad number fails with the
        // reader's range text.
        std::shared_ptr<PictureImage> owned;
        const PictureImage* item = current;
        if (i > 0 || item == nullptr || number < 0) {
            owned = std::make_shared<PictureImage>();
            ReadPicture(table, batch.set, number, *owned, true);
            item = owned.get();
        }
        if (item->unread > 0) cutShort.push_back(number);
        return [&target, &global, set = batch.set, number, item, owned](std::int32_t& files) {
            const std::string base = PictureBaseName(target.folder, target.prefix, set, number);
            const Palette& palette = ChoosePalette(item->ownPalette, global);
            switch (target.format) {
                case ExportFormat::Gif: SavePictureAsGif(base, *item, palette); break;
                case ExportFormat::Png: SavePictureAsPng(base, *item, palette); break;
                default: WriteBmp(base, *item, palette); break;
            }
            ++files;
        };
    });
    // Only the items the batch counted, before anything ended it, were written.
    const std::int32_t counted = result.itemsWritten + result.itemsSkipped + result.itemsNotMatching;
    for (const std::int32_t number : cutShort)
        if (number - batch.first < counted) result.cutShort.push_back(number);
    return result;
}

BatchResult ExportAnimations(const AnimationBatch& batch, const LoadedAnimation* current, AnimationLibrary& library,
                             const ArchiveTable& table, const Palette& global, BatchProgress* progress) {
    const std::int64_t end = std::int64_t{RecordBase(batch.set)} + AnimationCount(table, batch.set);
    const std::int32_t total = Total(batch.firstRecord, batch.count, end);
    const ExportTarget& target = batch.target;
    if (total > 0) {
        BatchResult refused;
        refused.failure = PrepareFolder(target.folder, FirstAnimationFile(batch));
        if (!refused.failure.empty()) {
            refused.failedItem = batch.firstRecord;
            return refused;
        }
    }
    // A sheet describes where the anchor lies, which normalised runs no
    // longer tell: its item 0 is loaded afresh too, from the same record,
    // when it can be.
    const bool wantAnchor = target.format == ExportFormat::Sheet;
    return RunBatch(total, batch.firstRecord, target.jobs, progress, Wanted(batch.where, batch.firstRecord),
                    [&](std::int32_t i) -> ItemWrite {
        const std::int32_t record = batch.firstRecord + i;
        std::shared_ptr<LoadedAnimation> loaded;
        const LoadedAnimation* item = current;
        Anchor anchor;
        if (record < RecordBase(batch.set)) {
            item = nullptr;  // never offered to the user, so never exported
        } else if (i > 0 || item == nullptr || wantAnchor) {
            try {
                loaded = std::make_shared<LoadedAnimation>();
                library.LoadAnimation(batch.set, record, batch.direction, batch.action, *loaded);
                anchor = AnchorOf(loaded->runs);
                NormaliseRunOffsets(loaded->runs);
                item = loaded.get();
            } catch (const std::exception&) {
                if (i > 0 || item == nullptr) item = nullptr;
            }
        }
        // A sequence without frames has no delays and nothing to show: it
        // is skipped like one that failed to load.
        auto delays = item != nullptr ? RunDelays(item->sequence, item->runs) : std::nullopt;
        if (!delays || item->runs.empty()) return nullptr;
        auto durations = RunDurations(item->sequence, item->runs);

        return [&target, &global, &batch, record, item, loaded, anchor, delays = std::move(*delays),
                durations = std::move(*durations)](std::int32_t& files) {
            const std::string base =
                AnimationBaseName(target.folder, target.prefix, batch.set, record, batch.direction, batch.action);
            const Palette& palette = ChoosePalette(item->palette, global);
            switch (target.format) {
                case ExportFormat::Gif:
                    SaveAnimationAsGif(base, item->runs, delays, palette);
                    ++files;
                    break;
                case ExportFormat::Apng:
                    SaveAnimationAsApng(base, item->runs, durations, palette);
                    ++files;
                    break;
                case ExportFormat::Png: SaveAnimationAsPngs(base, item->runs, palette, &files); break;
                case ExportFormat::Sheet:
                    SaveAnimationAsSheet(base, item->runs, durations, palette,
                                         SheetSource{batch.set, record, item->sequence, anchor}, &files);
                    break;
                case ExportFormat::Bmp: SaveAnimationAsBmps(base, item->runs, palette, &files); break;
            }
        };
    });
}

}  // namespace kavelo
