#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive_table.h"
#include "data_set.h"
#include "image_file.h"
#include "palette.h"
#include "picture_info.h"
#include "picture_reader.h"

namespace kavelo {

// ---- File names ----

// The edition and physical number in the name of an exported picture:
// prefix (letter case ignored), one edition digit, then the number in six
// or more digits, and the extension .png or .bmp (any case). None for any
// other name.
struct PictureName {
    int edition = 0;
    std::int32_t number = 0;
};
std::optional<PictureName> ParsePictureName(const std::filesystem::path& file, std::string_view prefix);

// True for the extensions a folder is searched for.
bool IsPictureFile(const std::filesystem::path& file);

// A file and the picture it replaces.
struct ImportSource {
    std::filesystem::path file;
    std::int32_t number = 0;
};

// The files named by paths (files, or folders searched for .png and .bmp
// files, not their subfolders), with their picture numbers, by number.
// Fails with a PackError naming the file for a name that does not parse,
// another edition's digit, a number the edition does not have (count
// pictures), two files for one picture, a missing path or a folder without
// pictures.
std::vector<ImportSource> CollectSources(const std::vector<std::filesystem::path>& paths, std::string_view prefix,
                                         DataSet set, std::int32_t count);

// ---- Colours ----

// The colour indices of an image in the palette that colours its picture
// (its own, else the global one): 256 entries, black where the palette has
// none; only the palette's own entries are searched for a colour.
// A pixel of alpha 0 is index 0. In an indexed file, an index whose colour
// is the palette's at the same index is taken as it is; any other pixel
// takes the first entry of its colour, searching from entry 1 in files
// that can be transparent (index 0 is their transparency) and from entry
// 0 in the others. A colour the palette lacks fails with its position,
// unless nearest maps it to the closest entry (by the sum of squared
// differences of red, green and blue; the first such entry on a tie).
struct MappedPixels {
    std::vector<std::uint8_t> indices;  // bottom row first, as pictures are stored
    std::int64_t nearestPixels = 0;     // pixels nearest changed
};
MappedPixels MapColours(const ImageFile& image, const Palette& palette, bool nearest, const std::string& name);

// ---- Checking a file against a picture ----

// A file checked against picture `number` and encoded, nothing written:
// what a page shows before "apply", and what the writer writes.
struct CheckedPicture {
    std::filesystem::path file;
    std::int32_t number = 0;
    PictureImage old;                    // the picture as it reads now, own palette included
    PictureInfo info{};                  // the new index record; offset and length set when written
    std::vector<std::uint8_t> pixels;    // the new colour indices, bottom row first
    std::vector<std::uint8_t> record;    // the new data record
    std::int64_t nearestPixels = 0;
    bool unchanged = false;              // same size and colour indices as now: nothing to write
};

// Reads picture number of the DataSet and the file, maps the file's
// colours (see MapColours) and encodes the new record like the old one.
// Only width and height change in the index record. Failures are
// PackErrors: the file's, or the picture's when it cannot be read.
CheckedPicture CheckPicture(const ArchiveTable& table, DataSet set, std::int32_t number,
                            const std::filesystem::path& file, const Palette& global, bool nearest);

// ---- A whole import, checked ----

// What the writer compares before it writes: an installation whose files
// differ from this since they were read is refused.
struct FileStamp {
    std::uint64_t size = 0;
    std::filesystem::file_time_type time{};
};

struct ImportPlan {
    std::filesystem::path gameRoot;
    DataSet set = DataSet::Base;
    std::filesystem::path indexFile;      // as found under gameRoot
    std::filesystem::path dataFile;
    std::vector<std::uint8_t> index;      // the whole index file as read
    FileStamp dataStamp;
    std::uint64_t dataStart = 0;          // where the new records go
    // By number; unchanged ones are not written. Their pixels are not kept
    // (CheckPicture gives them to a page that shows them), nor the records
    // of the unchanged ones.
    std::vector<CheckedPicture> pictures;
    std::int32_t Changed() const;
};

// Resolves the edition's index and data files under gameRoot as the
// catalogue does, reads the index and checks and encodes every source.
// table must hold the archives opened from gameRoot. The new records go
// beyond the data file's end and beyond the end of every record that
// reaches past it (so that such records read as before), in the first gap
// of those records that holds them all; fails with DataFileFull when that
// lies beyond what the index's 32-bit offsets address. With keepUnchanged
// false, a picture whose colour indices and size stay is still written.
// progress, when given, hears after each file how many are checked; when
// it returns false the check stops by throwing ImportCancelled.
struct ImportCancelled {};
using CheckProgress = std::function<bool(std::size_t done, std::size_t total)>;
ImportPlan PlanImport(const std::filesystem::path& gameRoot, const ArchiveTable& table, DataSet set,
                      const std::vector<ImportSource>& sources, const Palette& global, bool nearest,
                      bool skipUnchanged = true, const CheckProgress& progress = {});

// The plan of pictures already checked with CheckPicture, for a page that
// showed them first: the same as PlanImport gives for their files.
ImportPlan PlanChecked(const std::filesystem::path& gameRoot, const ArchiveTable& table, DataSet set,
                       std::vector<CheckedPicture> pictures);

// The archive file of an edition under a game folder, letter case ignored,
// as the catalogue finds it; none when it is missing.
std::optional<std::filesystem::path> FindArchiveFile(const std::filesystem::path& gameRoot, DataSet set,
                                                     ArchiveKind kind);

// Where n bytes go in a data file of fileLength bytes whose index is
// `index`: at the file's end or after every record that reaches past it.
std::uint64_t NewDataStart(std::uint64_t fileLength, const std::vector<std::uint8_t>& index, std::uint64_t n);

}  // namespace kavelo
