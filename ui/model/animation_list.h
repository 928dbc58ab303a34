#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "animation.h"
#include "archive_table.h"
#include "data_set.h"

namespace kavelo::viewer {

// The records of an edition's animation index, each with the names of the
// actions it has, for the animation page's searchable list. Holding tens of
// thousands of records, it never reads them on the caller's thread: a
// worker scans the records' sequences, the ones asked for first (the rows
// in sight), and the caller collects what it found. The worker holds what
// it reads from: another folder opened meanwhile closes no file under it.
class AnimationList {
public:
    // Reads table through libraries of its own.
    explicit AnimationList(ArchiveTable& table);
    // Reads through library, keeping files open while a worker reads.
    AnimationList(AnimationLibrary& library, std::shared_ptr<const void> files);
    ~AnimationList();
    AnimationList(const AnimationList&) = delete;
    AnimationList& operator=(const AnimationList&) = delete;

    // Reads through library from now on, keeping files (what library reads)
    // open while a worker reads; stops the worker and lists nothing until
    // the next Reset.
    void UseArchives(AnimationLibrary& library, std::shared_ptr<const void> files);

    // Lists count records of set (numbers from 0, as the page offers them),
    // or nothing; the worker starts naming them.
    void Reset(std::optional<DataSet> set, std::int32_t count);

    // Digits keep the numbers that start with them; any other text keeps
    // the records one of whose action names contains it (those not named
    // yet join as they are). Spaces around are ignored.
    void SetFilter(const std::string& text);
    const std::string& filter() const { return filter_; }

    // The numbers that pass the filter, ascending.
    const std::vector<std::int32_t>& rows() const { return rows_; }
    // "12  站立 走路 攻击"; "12  …" while not named yet.
    std::string RowText(std::int32_t number) const;
    bool Named(std::int32_t number) const;

    // These numbers are named before any other (the rows in sight).
    void Prioritise(const std::vector<std::int32_t>& numbers);
    // Takes what the worker found since the last call; true when anything
    // arrived (texts, and with a name filter the rows, may have changed).
    bool Collect();
    // Every record named.
    bool Complete() const { return named_ == names_.size(); }
    // Names every record found so far again in the window's language, after
    // a change of language; the rows follow a filter by name.
    void Retranslate();
    // Waits until the worker has named everything (for tests and tools).
    void WaitUntilComplete();

private:
    // What the worker found of a record: its actions, ascending, or that it
    // could not be read. The names are made from it in the caller's
    // language.
    struct Found {
        std::vector<std::int32_t> actions;
        bool readable = true;
    };
    static std::string NamesText(const Found& found);

    void Stop();
    void Work(DataSet set, std::int32_t count, AnimationLibrary& library);
    static Found ActionsOf(DataSet set, std::int32_t number, AnimationLibrary& library);
    void Refilter();

    ArchiveTable* table_;
    AnimationLibrary* library_ = nullptr;  // null: one of the worker's own over table_
    std::shared_ptr<const void> files_;
    // The caller's side.
    std::vector<std::optional<Found>> foundRecords_;
    std::vector<std::optional<std::string>> names_;
    std::size_t named_ = 0;
    std::string filter_;
    std::vector<std::int32_t> rows_;

    // Shared with the worker, under mutex_.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::pair<std::int32_t, Found>> found_;
    std::vector<std::int32_t> wanted_;
    bool stop_ = false;
    bool done_ = false;
    std::thread worker_;
};

}  // namespace kavelo::viewer
