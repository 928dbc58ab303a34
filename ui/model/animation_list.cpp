/*
 * Names an edition's animation records in the background and keeps a filtered list of them. Reset
 * sizes the lists and starts the worker; Work scans records and leaves the results in found_, and
 * nothing reaches the caller's lists until Collect takes them over. Refilter derives rows_ from
 * filter_ and names_. The names, rows and filter have no lock, so the public methods belong on one
 * thread; only what mutex_ guards passes between it and the worker.
 */
#include "animation_list.h"

#include <algorithm>
#include <exception>

#include "animation_player.h"
#include "texts.h"

namespace kavelo::viewer {

namespace {
// Separates the number from the names in a row.
constexpr const char* kRowGap = "  ";

bool AllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}
}  // namespace

AnimationList::AnimationList(ArchiveTable& table) : table_(&table) {}

AnimationList::AnimationList(AnimationLibrary& library, std::shared_ptr<const void> files)
    : table_(nullptr), library_(&library), files_(std::move(files)) {}

// Reset comes first because it joins the worker: library_ and files_ are then replaced while no
// thread reads through them.
void AnimationList::UseArchives(AnimationLibrary& library, std::shared_ptr<const void> files) {
    Reset(std::nullopt, 0);
    library_ = &library;
    files_ = std::move(files);
}

AnimationList::~AnimationList() { Stop(); }

// Work looks at stop_ between records, so the join lasts as long as the scan in hand. Results not
// yet collected are dropped, since their numbers index lists that Reset is about to resize.
void AnimationList::Stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    std::lock_guard lock(mutex_);
    // Cleared only after the join, or the old worker could miss the request; left set, it would
    // end the next worker at once.
    stop_ = false;
    done_ = false;
    found_.clear();
    wanted_.clear();
}

void AnimationList::Reset(std::optional<DataSet> set, std::int32_t count) {
    Stop();
    names_.assign(set && count > 0 ? static_cast<std::size_t>(count) : 0, std::nullopt);
    foundRecords_.assign(names_.size(), std::nullopt);
    named_ = 0;
    Refilter();
    if (names_.empty()) return;
    // Everything is captured by value, files included, so the worker depends on no member that the
    // caller's side may change.
    worker_ = std::thread([this, s = *set, count, library = library_, table = table_, files = files_] {
        if (library != nullptr) {
            Work(s, count, *library);
        } else {
            AnimationLibrary own(*table);
            Work(s, count, own);
        }
    });
}

void AnimationList::SetFilter(const std::string& text) {
    filter_ = Trimmed(text);
    Refilter();
}

void AnimationList::Refilter() {
    rows_.clear();
    // An empty filter counts as a number filter, and an empty prefix matches every number. "12"
    // keeps 12, 120 and 1205 but not 1 or 312.
    const bool byNumber = filter_.empty() || AllDigits(filter_);
    for (std::size_t i = 0; i < names_.size(); ++i) {
        const std::string number = std::to_string(i);
        const bool keep = byNumber ? number.compare(0, filter_.size(), filter_) == 0
                                   : names_[i] && names_[i]->find(filter_) != std::string::npos;
        if (keep) rows_.push_back(static_cast<std::int32_t>(i));
    }
}

std::string AnimationList::RowText(std::int32_t number) const {
    const std::string head = std::to_string(number) + kRowGap;
    if (!Named(number)) return head + "…";
    return head + *names_[static_cast<std::size_t>(number)];
}

bool AnimationList::Named(std::int32_t number) const {
    return number >= 0 && static_cast<std::size_t>(number) < names_.size() &&
           names_[static_cast<std::size_t>(number)].has_value();
}

// Each call replaces the earlier list, so rows scrolled out of sight lose their precedence.
void AnimationList::Prioritise(const std::vector<std::int32_t>& numbers) {
    {
        std::lock_guard lock(mutex_);
        // Taken from the back: the first number asked for comes first.
        wanted_.assign(numbers.rbegin(), numbers.rend());
    }
    wake_.notify_all();
}

bool AnimationList::Collect() {
    std::vector<std::pair<std::int32_t, Found>> found;
    {
        std::lock_guard lock(mutex_);
        // The swap keeps the lock short; the names are made afterwards without holding up the
        // worker.
        found.swap(found_);
    }
    for (auto& [number, record] : found) {
        auto& slot = names_[static_cast<std::size_t>(number)];
        if (!slot) ++named_;
        slot = NamesText(record);
        foundRecords_[static_cast<std::size_t>(number)] = std::move(record);
    }
    // Rows under a number filter do not depend on names, so only a name filter needs them rebuilt.
    if (!found.empty() && !filter_.empty() && !AllDigits(filter_)) Refilter();
    return !found.empty();
}

// Without a worker this returns at once. done_ is set after the last result is stored, so the
// Collect below gets them all.
void AnimationList::WaitUntilComplete() {
    if (worker_.joinable()) {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return done_; });
    }
    Collect();
}

// Works from the kept action numbers, so no record is read again. Results still in found_ get the
// current language when collected.
void AnimationList::Retranslate() {
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (foundRecords_[i]) names_[i] = NamesText(*foundRecords_[i]);
    if (!filter_.empty() && !AllDigits(filter_)) Refilter();
}

std::string AnimationList::NamesText(const Found& found) {
    if (!found.readable) return model::Tr(QT_TRANSLATE_NOOP("kavelo", "（无法读取）"));
    if (found.actions.empty()) return model::Tr(QT_TRANSLATE_NOOP("kavelo", "（无动作）"));
    std::string names;
    for (const std::int32_t action : found.actions) {
        if (!names.empty()) names += ' ';
        names += ActionText(action);
    }
    return names;
}

// Several directions share an action, so duplicates go: pairs (0,2), (1,2), (0,0) give actions 0
// and 2. Exceptions are caught here so that a damaged record is marked unreadable instead of
// ending the worker's thread, and with it the program.
AnimationList::Found AnimationList::ActionsOf(DataSet set, std::int32_t number, AnimationLibrary& library) {
    Found found;
    try {
        const SequenceScan scan = library.ScanSequences(set, number + RecordBase(set));
        for (const auto& pair : scan.pairs) found.actions.push_back(pair.second);
        std::sort(found.actions.begin(), found.actions.end());
        found.actions.erase(std::unique(found.actions.begin(), found.actions.end()), found.actions.end());
    } catch (const std::exception&) {
        found.actions.clear();
        found.readable = false;
    }
    return found;
}

void AnimationList::Work(DataSet set, std::int32_t count, AnimationLibrary& library) {
    std::vector<bool> done(static_cast<std::size_t>(count), false);
    std::int32_t next = 0;
    for (;;) {
        std::int32_t number = -1;
        {
            std::lock_guard lock(mutex_);
            if (stop_) return;
            // Numbers out of range or already scanned are skipped until one is usable or the list
            // is empty.
            while (!wanted_.empty() && number < 0) {
                const std::int32_t n = wanted_.back();
                wanted_.pop_back();
                if (n >= 0 && n < count && !done[static_cast<std::size_t>(n)]) number = n;
            }
        }
        // With nothing wanted, the sweep goes on from next, which only moves forward and passes
        // over records done out of turn.
        if (number < 0) {
            while (next < count && done[static_cast<std::size_t>(next)]) ++next;
            if (next >= count) break;
            number = next;
        }
        done[static_cast<std::size_t>(number)] = true;
        // Scanned without the lock, so the caller never waits for a file read.
        Found record = ActionsOf(set, number, library);
        std::lock_guard lock(mutex_);
        found_.emplace_back(number, std::move(record));
    }
    {
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    wake_.notify_all();
}

}  // namespace kavelo::viewer
