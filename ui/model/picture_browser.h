#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archive_table.h"
#include "data_set.h"
#include "palette.h"
#include "picture_reader.h"

namespace kavelo::viewer {

// The texts of the picture page's read-only fields for the picture on
// display; all empty when none is.
struct PictureFields {
    std::string number, width, height, footprint, offsetX, offsetY, mapNumber, passable, palette;
    friend bool operator==(const PictureFields&, const PictureFields&) = default;
};

// Where the picture on display was read from.
struct ShownPicture {
    DataSet set = DataSet::Base;
    std::int32_t number = 0;
};

// Reads a number typed into a box: digits with an optional sign and spaces
// around. Numbers beyond 32 bits are kept as they were typed, so that they
// are refused by range instead of read as something else; text that is no
// number is 0.
std::int64_t ParseTypedNumber(const std::string& text);

// What the picture page shows and why: the editions on offer, the chosen
// one and its count, the number asked for, the picture on display with the
// palette that colours it, and the last failure. Knows nothing of windows.
// The editions whose picture index and data are both open, in order: the
// editions the picture and browse pages offer.
std::vector<DataSet> PictureEditions(const ArchiveTable& table);

class PictureBrowser {
public:
    PictureBrowser(const ArchiveTable& table, const Palette& globalPalette);

    // The DataSets whose picture index and data files are both open.
    std::vector<DataSet> Editions() const;

    // The archives were opened again: nothing read from the old ones is
    // kept, no edition is chosen and nothing is on display.
    void ArchivesReopened();
    // Reads table from now on, as after ArchivesReopened; the caller keeps
    // it open while this reads it.
    void UseArchives(const ArchiveTable& table);

    // Chooses an edition: its count, and number 0 asked for next. False
    // when it was the chosen one already (nothing changes then).
    bool ChooseEdition(DataSet set);
    int edition() const { return edition_; }  // -1 while none is chosen
    std::int32_t count() const { return count_; }

    // Asks for a number: false when nothing is to be loaded (no edition, or
    // the number asked for last and not failed since).
    bool Ask(std::int64_t number);
    // Asks for a number again also when it is the one asked for last, as a
    // step of the arrows does.
    bool Step(std::int64_t number);
    std::int64_t asked() const { return asked_; }  // -1 before the first and after a failure

    // Loads the number asked for. On failure nothing is on display, error()
    // holds the text the user is shown, and the number asked for is -1 so
    // that asking for it again tries again. A picture whose data runs past
    // the end of its file loads (as the zeros read there) and error() says so.
    bool Load();

    bool HasPicture() const { return shown_.has_value(); }
    const PictureImage& current() const { return current_; }
    std::optional<ShownPicture> shown() const { return shown_; }
    // The palette that colours the picture: its own, else the global one.
    const Palette& DisplayPalette() const;
    PictureFields Fields() const;
    std::string CountText() const;
    // In the language of now: it follows a change of language.
    std::string error() const { return error_ ? error_() : std::string(); }

private:
    // A failed load: error() says number and reason.
    void Fail(std::int64_t number, std::function<std::string()> reason);

    const ArchiveTable* table_;
    const Palette& globalPalette_;
    int edition_ = -1;
    std::int32_t count_ = 0;
    std::int64_t asked_ = -1;
    PictureImage current_;
    std::optional<ShownPicture> shown_;
    std::function<std::string()> error_;
};

}  // namespace kavelo::viewer
