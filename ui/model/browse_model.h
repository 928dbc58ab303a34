#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive_error.h"
#include "archive_table.h"
#include "batch.h"
#include "data_set.h"
#include "picture_filter.h"

namespace kavelo::viewer {

// The side of a thumbnail's square in pixels: its limits, the size a page
// starts with, and one step of Ctrl+wheel. One scale for the whole grid:
// pictures at 1:1 in squares smaller than twice the starting size, at 2:1
// from twice, and so on; a picture that would not fit its square at that
// scale is drawn at the largest whole scale that fits, and one larger than
// the square at 1:1 is shrunk to fit.
inline constexpr int kMinThumbSize = 48;
inline constexpr int kMaxThumbSize = 256;
inline constexpr int kDefaultThumbSize = 96;
inline constexpr int kThumbSizeStep = 16;
// The size steps notches of the wheel away, kept within the limits.
int StepThumbSize(int size, int steps);
// The grid's scale for a square of size pixels.
int ThumbScale(int size);

// Bytes of decoded thumbnails the browse page keeps.
inline constexpr std::size_t kThumbnailCacheBytes = 64u << 20;

// What a click does to the selection besides choosing the item clicked.
struct ClickKeys {
    bool shift = false;  // from the anchor to the item clicked
    bool ctrl = false;   // adds to (Shift) or toggles in the selection
};

// A listing of an edition's pictures through a filter that reads their
// data headers: too slow for the window's thread, so the page makes it on
// another and hands the result back. generation tells a result still wanted
// from a stale one.
struct ListingJob {
    DataSet set = DataSet::Base;
    std::shared_ptr<const PictureFilter> filter;
    std::uint64_t generation = 0;
};
struct ListingResult {
    std::uint64_t generation = 0;
    std::vector<std::int32_t> matches;  // physical numbers, in order
    std::string error;                  // why the list could not be read
    std::optional<ArchiveError> failure;  // the same, to be said again in another language
    bool stopped = false;               // stop was set before the end
};
// Makes a listing on any thread, reading table; stops early, with nothing
// listed, once stop is set.
ListingResult MakeListing(const ArchiveTable& table, const ListingJob& job, const std::atomic<bool>* stop = nullptr);

// What the browse page shows and why: the editions on offer, the chosen
// one, the filter over its index and the ordered list of the physical
// numbers that match it, and the selection among them. Positions count
// items of that list, numbers are physical numbers. Knows nothing of
// windows.
class BrowseModel {
public:
    explicit BrowseModel(const ArchiveTable& table);

    // The DataSets whose picture index and data files are both open.
    std::vector<DataSet> Editions() const;

    // The archives were opened again: no edition is chosen, nothing is
    // listed or selected. The filter text stays.
    void ArchivesReopened();
    // Reads table from now on, as after ArchivesReopened; the caller keeps
    // it open while this reads it.
    void UseArchives(const ArchiveTable& table);

    // Chooses an edition and lists what of it the filter lets through; the
    // selection starts empty. False when it is the chosen one already or
    // its pictures are not open (nothing changes then).
    bool ChooseEdition(DataSet set);
    int edition() const { return edition_; }  // -1 while none is chosen
    std::int32_t count() const { return count_; }

    // With on, a filter over data headers is not scanned by the calls that
    // take it (SetFilter, ChooseEdition): the list stays empty while
    // listing() and TakeListingJob() gives the scan to make elsewhere.
    void DeferHeaderScans(bool on) { deferHeaders_ = on; }
    // A listing is on its way.
    bool listing() const { return pending_ != 0; }
    // The scan to make now, once; none when nothing waits for one.
    std::optional<ListingJob> TakeListingJob();
    // Puts in the list a scan made; false, and nothing changed, for one no
    // longer wanted (another filter, edition or archives since).
    bool TakeListing(ListingResult result);

    // Takes a filter text (blank: every picture). A text that is no filter
    // leaves the list and the filter in use as they were and sets
    // filterError() to the mistake and its column. Selected pictures the new filter drops are unselected.
    bool SetFilter(const std::string& text);
    const std::string& filterText() const { return filterText_; }
    // What the filter's field "status" reads (null: no comparison, and a
    // filter using it is a mistake); the filter text is taken again. A
    // filter that no longer holds without one gives way to every picture.
    void SetStatus(std::shared_ptr<const FilterStatus> status);
    // The text of the filter in use: the last one taken without a mistake.
    const std::string& appliedFilterText() const { return appliedText_; }
    const std::string& filterError() const { return filterError_; }
    // Why the list could not be read (a closed or damaged index); empty otherwise.
    const std::string& error() const { return error_; }
    // Says the filter's mistake and the reading error again in the window's
    // language, after a change of language.
    void Retranslate();

    // The physical numbers that match, in physical order.
    const std::vector<std::int32_t>& matches() const { return matches_; }
    std::int32_t size() const { return static_cast<std::int32_t>(matches_.size()); }
    std::int32_t NumberAt(std::int32_t position) const { return matches_[static_cast<std::size_t>(position)]; }
    // The position of a number in the list, or -1.
    std::int32_t PositionOf(std::int32_t number) const;
    // "N / M" matching of all, or just the count without a filter.
    std::string CountText() const;
    // The index fields of the picture at position, one "name value" a line
    // by the names the filter knows them by (a thumbnail's tooltip), or why
    // they could not be read.
    std::string FieldsText(std::int32_t position) const;

    // A click on the item at position, as list views take it: alone it
    // selects just that item, with Ctrl it toggles it, with Shift it
    // selects from the anchor to it (added to the selection with Ctrl).
    // Shift keeps the anchor; the others move it to the item clicked.
    void Click(std::int32_t position, ClickKeys keys = {});
    void SelectAll();
    // Selects the pictures of numbers that the list shows; others are passed over.
    void SelectNumbers(const std::vector<std::int32_t>& numbers);
    // A key's move of the current item to position: alone it selects just
    // that item, with Shift from the anchor to it, with Ctrl it moves only
    // the current item. Toggle (Space) selects or unselects the current item.
    void MoveTo(std::int32_t position, ClickKeys keys = {});
    void ToggleCurrent();
    void ClearSelection();
    bool IsSelected(std::int32_t position) const;
    std::int32_t selectedCount() const { return selectedCount_; }
    // The selected physical numbers in physical order.
    std::vector<std::int32_t> Selected() const;
    // The item last clicked, -1 when none.
    std::int32_t focus() const { return focus_; }
    std::string SelectionText() const;

    // The batch that writes the selection and nothing else, or none when
    // nothing is selected.
    std::optional<PictureBatch> SelectionBatch(const ExportTarget& target) const;

private:
    void Relist();
    // The filter of a text, reading status_; throws FilterError.
    std::shared_ptr<const PictureFilter> Parse(const std::string& text) const;
    void UseMatches(std::vector<std::int32_t> matches, std::string error, std::optional<ArchiveError> failure);
    void SetSelected(std::int32_t number, bool on);

    const ArchiveTable* table_;
    int edition_ = -1;
    std::int32_t count_ = 0;
    std::shared_ptr<const PictureFilter> filter_;  // the last filter taken; null: every picture
    std::shared_ptr<const FilterStatus> status_;
    std::string filterText_;
    std::string appliedText_;
    std::string filterError_;
    std::string error_;
    std::optional<ArchiveError> failure_;  // what error_ says
    std::vector<std::int32_t> matches_;
    // By physical number: 1 when selected.
    std::vector<std::uint8_t> selected_;
    std::int32_t selectedCount_ = 0;
    std::int32_t anchor_ = -1;
    std::int32_t focus_ = -1;
    bool deferHeaders_ = false;
    std::uint64_t generation_ = 0;  // of the listing the list is to show
    std::uint64_t pending_ = 0;     // that generation while its scan is made elsewhere; 0: none
    std::optional<ListingJob> job_;  // the scan to hand out
};

// The order in which thumbnails are asked for: the visible positions
// [firstVisible, endVisible) from the top, then up to ahead positions past
// them in the direction of scrolling (forward: after the last visible),
// then up to ahead positions on the other side, nearest first. Positions
// lie in [0, total); those wanted() refuses (already cached or on their
// way) are left out.
std::vector<std::int32_t> RequestOrder(std::int32_t firstVisible, std::int32_t endVisible, std::int32_t total,
                                       std::int32_t ahead, bool forward,
                                       const std::function<bool(std::int32_t)>& wanted);

}  // namespace kavelo::viewer
