/*
 * Holds the state behind a page of picture thumbnails: the chosen edition, the filter, the ordered
 * physical numbers that match it, and the selection. A change of edition, filter or status goes
 * through Relist, which fills the list at once or leaves a job for another thread; either way
 * UseMatches installs the result and trims the selection. The selection is stored by physical
 * number while anchor and focus are list positions, so a new list keeps the former and resets the
 * latter. The generation number ties a job handed out to the listing it was made for.
 */
#include "browse_model.h"

#include <algorithm>
#include <memory>
#include <numeric>

#include "archive_error.h"
#include "picture_browser.h"
#include "picture_fields.h"
#include "picture_filter.h"
#include "picture_reader.h"
#include "texts.h"

namespace kavelo::viewer {

// Computed in 64 bits so that a large steps value cannot overflow before the clamp. From 96, 3
// steps give 144, while 20 steps give 416, which is held at 256.
int StepThumbSize(int size, int steps) {
    const long long next = static_cast<long long>(size) + static_cast<long long>(steps) * kThumbSizeStep;
    return static_cast<int>(std::clamp<long long>(next, kMinThumbSize, kMaxThumbSize));
}

// Integer division gives 1 for 96 to 191 and 2 from 192 to 256; sizes below 96 divide to 0, which
// max raises to 1.
int ThumbScale(int size) { return std::max(1, size / kDefaultThumbSize); }

std::string BrowseModel::FieldsText(std::int32_t position) const {
    if (edition_ == -1 || position < 0 || position >= size()) return {};
    try {
        const kavelo::PictureFields fields =
            ReadPictureFields(*table_, static_cast<DataSet>(edition_), NumberAt(position), false);
        std::string text;
        for (int f = 0; f < kPictureFieldCount; ++f) {
            if (!fields.Has(static_cast<PictureField>(f))) continue;
            if (!text.empty()) text += '\n';
            text += std::string(kPictureFieldNames[static_cast<std::size_t>(f)]) + " " +
                    std::to_string(fields.values[static_cast<std::size_t>(f)]);
        }
        return text;
    } catch (const std::exception& failure) {
        // The reading error takes the place of the fields, so the caller shows one text either
        // way.
        return failure.what();
    }
}

BrowseModel::BrowseModel(const ArchiveTable& table) : table_(&table) {}

std::vector<DataSet> BrowseModel::Editions() const { return PictureEditions(*table_); }

void BrowseModel::UseArchives(const ArchiveTable& table) {
    table_ = &table;
    ArchivesReopened();
}

// The filter, its text and the status stay, so the next edition chosen is listed through them.
// Clearing pending_ makes TakeListing refuse a scan still running on the old archives.
void BrowseModel::ArchivesReopened() {
    edition_ = -1;
    count_ = 0;
    error_.clear();
    failure_.reset();
    matches_.clear();
    ++generation_;
    pending_ = 0;
    job_.reset();
    selected_.clear();
    selectedCount_ = 0;
    anchor_ = focus_ = -1;
}

bool BrowseModel::ChooseEdition(DataSet set) {
    if (edition_ == static_cast<int>(set)) return false;
    const auto editions = Editions();
    // Checked before the reset below, so a refused edition leaves the list and selection as they
    // were.
    if (std::find(editions.begin(), editions.end(), set) == editions.end()) return false;
    // The reset sets edition_ and count_ back to none, so it has to come before they are assigned.
    ArchivesReopened();
    edition_ = static_cast<int>(set);
    count_ = PictureCount(*table_, set);
    // One flag per physical number, sized before Relist because UseMatches builds its new flags to
    // this same length and SetSelected indexes them unchecked.
    selected_.assign(static_cast<std::size_t>(count_), 0);
    Relist();
    return true;
}

namespace {
std::string MistakeText(const FilterError& mistake) {
    return model::FillIn(model::Tr(QT_TRANSLATE_NOOP("kavelo", "第 %1 列：%2")),
                         {std::to_string(mistake.column()), mistake.message()});
}
}  // namespace

std::shared_ptr<const PictureFilter> BrowseModel::Parse(const std::string& text) const {
    // The filter keeps the status it reads alive, also on a listing's thread.
    struct WithStatus {
        std::shared_ptr<const FilterStatus> status;
        PictureFilter filter;
    };
    auto held = std::make_shared<const WithStatus>(WithStatus{status_, PictureFilter::Parse(text, status_.get())});
    // The returned pointer points at the filter but shares ownership of the whole struct, so the
    // status lives as long as any copy of it, such as the one in a ListingJob.
    return std::shared_ptr<const PictureFilter>(held, &held->filter);
}

void BrowseModel::SetStatus(std::shared_ptr<const FilterStatus> status) {
    status_ = std::move(status);
    const std::string text = filterText_;
    // On success SetFilter has already relisted. On a mistake it has recorded the text and the
    // error, and what follows touches just the filter in use.
    if (SetFilter(text)) return;
    // The text is a mistake (now): the last good filter stays if it still
    // holds, read against the new status; one over the status without a
    // comparison gives way to every picture.
    try {
        // Parsed anew even though the text is the same, because the filter in use still reads the
        // previous status.
        filter_ = appliedText_.find_first_not_of(" \t\r\n") == std::string::npos ? nullptr : Parse(appliedText_);
    } catch (const FilterError&) {
        appliedText_.clear();
        filter_.reset();
    }
    if (edition_ != -1) Relist();
}

bool BrowseModel::SetFilter(const std::string& text) {
    // Built in a local first, so that a parse error leaves filter_, appliedText_ and the list
    // untouched. For blank text it stays null, which means every picture.
    std::shared_ptr<const PictureFilter> filter;
    if (text.find_first_not_of(" \t\r\n") != std::string::npos) {
        try {
            filter = Parse(text);
        } catch (const FilterError& mistake) {
            filterText_ = text;
            filterError_ = MistakeText(mistake);
            return false;
        }
    }
    filterText_ = text;
    appliedText_ = text;
    filterError_.clear();
    filter_ = std::move(filter);
    if (edition_ != -1) Relist();
    return true;
}

void BrowseModel::Retranslate() {
    if (!filterError_.empty()) {
        // The mistake is found again, now said in the language of now.
        try {
            // The parsed filter is dropped; the call is made for the exception, whose message is
            // built again.
            Parse(filterText_);
        } catch (const FilterError& mistake) {
            filterError_ = MistakeText(mistake);
        }
    }
    if (failure_) error_ = failure_->Text(CurrentLanguage());
}

// Uses nothing of the model, just its arguments, so it can run on another thread. job.filter must
// not be null; Relist handles the unfiltered case itself.
ListingResult MakeListing(const ArchiveTable& table, const ListingJob& job, const std::atomic<bool>* stop) {
    ListingResult result;
    result.generation = job.generation;
    const bool withHeaders = job.filter->UsesDataHeader();
    // Thrown from the scan's visit to end it.
    struct Stopped {};
    try {
        ScanPictures(table, job.set, withHeaders, [&](const kavelo::PictureFields& fields) {
            // Polled once per picture. Relaxed order is enough because the flag publishes no other
            // data.
            if (stop != nullptr && stop->load(std::memory_order_relaxed)) throw Stopped{};
            // A header that cannot be read matches no condition on it.
            if (withHeaders && !fields.headerRead) return;
            if (job.filter->Matches(fields)) result.matches.push_back(static_cast<std::int32_t>(fields[PictureField::Index]));
        });
    } catch (const ArchiveError& failure) {
        result.error = failure.what();
        result.failure = failure;
        // Matches found before the error are dropped, so a partial list is not taken for a
        // complete one.
        result.matches.clear();
    } catch (const Stopped&) {
        result.stopped = true;
        result.matches.clear();
    }
    return result;
}

void BrowseModel::Relist() {
    // Incremented before use, so a pending generation is not 0, the value that means none.
    ++generation_;
    pending_ = 0;
    job_.reset();
    if (filter_ == nullptr) {
        std::vector<std::int32_t> all(static_cast<std::size_t>(count_));
        // Without a filter, position and physical number coincide: a count of 3 lists 0, 1, 2.
        std::iota(all.begin(), all.end(), 0);
        UseMatches(std::move(all), {}, std::nullopt);
        return;
    }
    const ListingJob job{static_cast<DataSet>(edition_), filter_, generation_};
    if (deferHeaders_ && filter_->UsesDataHeader()) {
        // Nothing is listed until the scan comes back; the selection is
        // kept until then.
        pending_ = generation_;
        job_ = job;
        // selected_ is left alone here, so that UseMatches can carry over what the finished scan
        // still lists. With the list empty, size() is 0 and clicks are ignored meanwhile.
        matches_.clear();
        error_.clear();
        failure_.reset();
        anchor_ = focus_ = -1;
        return;
    }
    ListingResult result = MakeListing(*table_, job);
    UseMatches(std::move(result.matches), std::move(result.error), std::move(result.failure));
}

std::optional<ListingJob> BrowseModel::TakeListingJob() {
    std::optional<ListingJob> job = std::move(job_);
    // A moved-from optional still holds a value, so without the reset a second call would hand out
    // an emptied job.
    job_.reset();
    return job;
}

bool BrowseModel::TakeListing(ListingResult result) {
    // If the filter changes while generation 5 is being scanned, pending_ becomes 6 or 0 and the
    // result for 5 is refused.
    if (pending_ == 0 || result.generation != pending_ || result.stopped) return false;
    pending_ = 0;
    UseMatches(std::move(result.matches), std::move(result.error), std::move(result.failure));
    return true;
}

void BrowseModel::UseMatches(std::vector<std::int32_t> matches, std::string error,
                             std::optional<ArchiveError> failure) {
    matches_ = std::move(matches);
    error_ = std::move(error);
    failure_ = std::move(failure);
    // What the list no longer shows is no longer selected.
    std::vector<std::uint8_t> kept(selected_.size(), 0);
    selectedCount_ = 0;
    for (const std::int32_t number : matches_) {
        if (static_cast<std::size_t>(number) < selected_.size() && selected_[static_cast<std::size_t>(number)]) {
            kept[static_cast<std::size_t>(number)] = 1;
            ++selectedCount_;
        }
    }
    selected_ = std::move(kept);
    // Both are positions in the old list and could point at other pictures in the new one.
    anchor_ = focus_ = -1;
}

std::int32_t BrowseModel::PositionOf(std::int32_t number) const {
    // The binary search relies on matches_ being ascending. In 2, 5, 9 the number 5 gives 1, and 6
    // stops at 9 and gives -1.
    const auto found = std::lower_bound(matches_.begin(), matches_.end(), number);
    if (found == matches_.end() || *found != number) return -1;
    return static_cast<std::int32_t>(found - matches_.begin());
}

std::string BrowseModel::CountText() const {
    if (edition_ == -1) return {};
    if (filter_ == nullptr)
        return std::to_string(count_);
    if (listing()) return "… / " + std::to_string(count_);
    return std::to_string(size()) + " / " + std::to_string(count_);
}

void BrowseModel::SetSelected(std::int32_t number, bool on) {
    std::uint8_t& flag = selected_[static_cast<std::size_t>(number)];
    // Leaving early when nothing changes keeps the count right where a range overlaps pictures
    // already selected. The number is not checked, so callers take it from the list.
    if (flag == static_cast<std::uint8_t>(on)) return;
    flag = on ? 1 : 0;
    selectedCount_ += on ? 1 : -1;
}

void BrowseModel::Click(std::int32_t position, ClickKeys keys) {
    if (position < 0 || position >= size()) return;
    // Without a usable anchor, a Shift click falls through to the Ctrl or plain case, which sets
    // one.
    if (keys.shift && anchor_ >= 0 && anchor_ < size()) {
        if (!keys.ctrl) ClearSelection();
        // Orders the two ends: anchor 7 and a click on 3 select 3 to 7. The anchor stays at 7, so
        // a further Shift click on 9 spans 7 to 9.
        const auto [low, high] = std::minmax(anchor_, position);
        for (std::int32_t p = low; p <= high; ++p) SetSelected(NumberAt(p), true);
    } else if (keys.ctrl) {
        SetSelected(NumberAt(position), !IsSelected(position));
        anchor_ = position;
    } else {
        ClearSelection();
        SetSelected(NumberAt(position), true);
        anchor_ = position;
    }
    focus_ = position;
}

void BrowseModel::SelectAll() {
    for (const std::int32_t number : matches_) SetSelected(number, true);
}

void BrowseModel::SelectNumbers(const std::vector<std::int32_t>& numbers) {
    for (const std::int32_t number : numbers)
        if (PositionOf(number) >= 0) SetSelected(number, true);
}

void BrowseModel::MoveTo(std::int32_t position, ClickKeys keys) {
    if (position < 0 || position >= size()) return;
    if (keys.ctrl && !keys.shift) {
        focus_ = position;
        return;
    }
    // A move with Shift from nowhere starts at the item moved to.
    if (keys.shift && (anchor_ < 0 || anchor_ >= size())) anchor_ = focus_ >= 0 && focus_ < size() ? focus_ : position;
    // Ctrl is dropped here, so a move with Ctrl and Shift replaces the selection with the range
    // instead of adding to it.
    Click(position, {keys.shift, false});
}

void BrowseModel::ToggleCurrent() {
    if (focus_ < 0 || focus_ >= size()) return;
    // Goes through Click as a Ctrl click, which also moves the anchor to the current item.
    Click(focus_, {false, true});
}

void BrowseModel::ClearSelection() {
    std::fill(selected_.begin(), selected_.end(), 0);
    selectedCount_ = 0;
}

bool BrowseModel::IsSelected(std::int32_t position) const {
    return position >= 0 && position < size() && selected_[static_cast<std::size_t>(NumberAt(position))] != 0;
}

std::vector<std::int32_t> BrowseModel::Selected() const {
    std::vector<std::int32_t> numbers;
    numbers.reserve(static_cast<std::size_t>(selectedCount_));
    for (std::size_t n = 0; n < selected_.size(); ++n)
        if (selected_[n]) numbers.push_back(static_cast<std::int32_t>(n));
    return numbers;
}

std::string BrowseModel::SelectionText() const {
    if (selectedCount_ == 0) return {};
    return model::FillIn(model::Tr(QT_TRANSLATE_NOOP("kavelo", "已选 %1 幅")), {std::to_string(selectedCount_)});
}

std::optional<PictureBatch> BrowseModel::SelectionBatch(const ExportTarget& target) const {
    // Past this check at least one flag is set, so both searches below succeed.
    if (selectedCount_ == 0 || edition_ == -1) return std::nullopt;
    const auto first = std::find(selected_.begin(), selected_.end(), 1);
    const auto last = std::find(selected_.rbegin(), selected_.rend(), 1);
    const auto low = static_cast<std::int32_t>(first - selected_.begin());
    // Turns the reverse position into an index. With 10 flags and 3 and 7 selected, rend minus
    // last is 8, so high is 7; the batch starts at 3 and spans 5 numbers.
    const auto high = static_cast<std::int32_t>(selected_.rend() - last) - 1;
    // The batch runs over the span of the selection and passes over what
    // is not selected; it keeps its own copy, so that the page may go on.
    auto chosen = std::make_shared<const std::vector<std::uint8_t>>(selected_);
    PictureBatch batch{target, static_cast<DataSet>(edition_), low, high - low + 1, nullptr};
    batch.where = [chosen](std::int32_t number) {
        return number >= 0 && static_cast<std::size_t>(number) < chosen->size() &&
               (*chosen)[static_cast<std::size_t>(number)] != 0;
    };
    return batch;
}

std::vector<std::int32_t> RequestOrder(std::int32_t firstVisible, std::int32_t endVisible, std::int32_t total,
                                       std::int32_t ahead, bool forward,
                                       const std::function<bool(std::int32_t)>& wanted) {
    firstVisible = std::clamp(firstVisible, 0, total);
    // The lower bound is the clamped start, so an end before the start gives an empty visible
    // range.
    endVisible = std::clamp(endVisible, firstVisible, total);
    ahead = std::max(ahead, 0);
    std::vector<std::int32_t> order;
    const auto add = [&](std::int32_t position) {
        if (position >= 0 && position < total && wanted(position)) order.push_back(position);
    };
    for (std::int32_t p = firstVisible; p < endVisible; ++p) add(p);
    const auto after = [&] {
        for (std::int32_t k = 0; k < ahead && endVisible + k < total; ++k) add(endVisible + k);
    };
    const auto before = [&] {
        for (std::int32_t k = 1; k <= ahead && firstVisible - k >= 0; ++k) add(firstVisible - k);
    };
    // With 4 to 6 visible of 9 and 3 ahead, forward gives 4, 5, 6, 7, 8, 3, 2, 1, and backward
    // gives 4, 5, 6, 3, 2, 1, 7, 8, if all are wanted.
    if (forward) {
        after();
        before();
    } else {
        before();
        after();
    }
    return order;
}

}  // namespace kavelo::viewer
