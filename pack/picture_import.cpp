/*
 * Turns picture files into a plan for replacing pictures in an edition's archives, without writing
 * anything. CollectSources turns paths into files with picture numbers; PlanImport runs
 * CheckPicture on each, which reads the old picture, maps the file's colours to palette indices
 * and encodes a new record in the old one's manner. PlanChecked then gives every changed record
 * its place in the data file, using NewDataStart. The plan keeps the index bytes and the data
 * file's size and time as read, for the writer to compare. Failures leave as PackError, a
 * cancelled check as ImportCancelled.
 */
#include "picture_import.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <unordered_map>

#include "native_path.h"
#include "archive_error.h"
#include "catalogue.h"
#include "pack_error.h"
#include "palette_files.h"
#include "path_match.h"
#include "picture_decoder.h"
#include "run_encoder.h"

namespace kavelo {

namespace {

// The cast to unsigned char matters: tolower is undefined for negative values, which bytes of
// non-ASCII UTF-8 names are where char is signed.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

bool IsPictureFile(const std::filesystem::path& file) {
    const std::u8string raw = file.extension().u8string();
    const std::string extension = Lower({raw.begin(), raw.end()});
    return extension == ".png" || extension == ".bmp";
}

std::optional<PictureName> ParsePictureName(const std::filesystem::path& file, std::string_view prefix) {
    if (!IsPictureFile(file)) return std::nullopt;
    const std::u8string raw = file.stem().u8string();
    const std::string stem(raw.begin(), raw.end());
    // Seven is one edition digit plus the six digits a number has at least. The length test also
    // guarantees that digits[0] and digits[1] exist further down.
    if (stem.size() < prefix.size() + 7 || Lower(stem.substr(0, prefix.size())) != Lower(std::string(prefix)))
        return std::nullopt;
    const std::string digits = stem.substr(prefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    // "%d%06d": one edition digit, then a number of at least six digits,
    // written in full when wider.
    std::int64_t number = 0;
    for (std::size_t i = 1; i < digits.size(); ++i) {
        number = number * 10 + (digits[i] - '0');
        // Testing after every digit keeps the 64-bit sum far from overflow, however long the name
        // is.
        if (number > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    }
    // A number wider than six digits has no leading zero: export never
    // writes one, and a name that has it would name the picture twice.
    if (digits.size() > 7 && digits[1] == '0') return std::nullopt;
    // With the prefix removed, "3000012" gives edition 3, number 12, and "31234567" gives edition
    // 3, number 1234567; "30012345" was refused above for its leading zero.
    return PictureName{digits[0] - '0', static_cast<std::int32_t>(number)};
}

std::vector<ImportSource> CollectSources(const std::vector<std::filesystem::path>& paths, std::string_view prefix,
                                         DataSet set, std::int32_t count) {
    std::vector<std::filesystem::path> files;
    for (const auto& path : paths) {
        std::error_code error;
        const auto status = std::filesystem::status(path, error);
        if (status.type() == std::filesystem::file_type::directory) {
            std::vector<std::filesystem::path> found;
            for (const auto& entry : std::filesystem::directory_iterator(path, error))
                if (IsPictureFile(entry.path()) && entry.is_regular_file(error)) found.push_back(entry.path());
            if (found.empty()) throw PackError(PackMessage::NoPicturesIn, {Utf8FromPath(path)});
            // Directory order is unspecified. Sorting makes the file named in an error the same on
            // every run.
            std::sort(found.begin(), found.end());
            files.insert(files.end(), found.begin(), found.end());
        } else if (status.type() == std::filesystem::file_type::not_found || error) {
            throw PackError(PackMessage::PathMissing, {Utf8FromPath(path)});
        } else {
            files.push_back(path);
        }
    }
    std::map<std::int32_t, std::filesystem::path> byNumber;
    const std::string edition = std::to_string(static_cast<int>(set));
    for (const auto& file : files) {
        const std::string name = Utf8FromPath(file);
        // Files found in folders have passed this test already; it is for paths given directly. It
        // has to precede ParsePictureName, which also returns none for a wrong extension and would
        // lead to the BadFileName text.
        if (!IsPictureFile(file)) throw PackError(PackMessage::NotPngOrBmp, {name});
        const auto parsed = ParsePictureName(file, prefix);
        if (!parsed) throw PackError(PackMessage::BadFileName, {name, std::string(prefix)});
        if (parsed->edition != static_cast<int>(set))
            throw PackError(PackMessage::WrongEdition, {name, std::to_string(parsed->edition), edition});
        // Only the upper bound needs a test, as a parsed number has no sign. With count 500 the
        // last valid number is 499, which the message shows.
        if (parsed->number >= count)
            throw PackError(PackMessage::NumberNotInEdition,
                            {name, std::to_string(parsed->number), std::to_string(count - 1)});
        // emplace leaves an existing entry alone, so the first file stays and can be named in the
        // error. The same path given twice, say as a file and through its folder, is accepted
        // once; the comparison is of the path's text, so two spellings of one file count as two
        // files.
        const auto [at, inserted] = byNumber.emplace(parsed->number, file);
        if (!inserted && at->second != file)
            throw PackError(PackMessage::TwoFilesForPicture,
                            {std::to_string(parsed->number), Utf8FromPath(at->second), name});
    }
    std::vector<ImportSource> sources;
    for (const auto& [number, file] : byNumber) sources.push_back({file, number});
    return sources;
}

// ---- Colours ----

namespace {

std::uint32_t Rgb(const FileColour& c) {
    return (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue;
}

std::string ColourText(const FileColour& c) {
    // Room for '#', six hex digits and the terminating null: red 255, green 128, blue 0 gives
    // #FF8000.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c.red, c.green, c.blue);
    return text;
}

// The palette's entries in the order a colour is looked for.
class ColourFinder {
public:
    ColourFinder(const Palette& palette, bool transparencyAtZero) : table_(FullColourTable(palette)) {
        // An empty palette counts as a full one, so every entry of the table can be found.
        // Otherwise the entries past the palette's end stay out of the search.
        const std::size_t entries = palette.empty() ? kFullPaletteSize : std::min(palette.size(), kFullPaletteSize);
        // With transparency, entry 0 goes last: four entries are searched as 1, 2, 3, 0, so an
        // opaque pixel gets index 0 only when no other entry serves.
        for (std::size_t k = transparencyAtZero ? 1 : 0; k < entries; ++k) order_.push_back(static_cast<std::uint8_t>(k));
        if (transparencyAtZero && entries > 0) order_.push_back(0);
    }

    // The mask drops the top byte so that the result compares directly with Rgb(). k is not
    // checked and must lie within the table.
    std::uint32_t Entry(std::size_t k) const { return table_[k] & 0xFFFFFF; }
    // Made on the first colour looked for: a file whose indices all match
    // the palette's (every exported one) never needs it.
    std::optional<std::uint8_t> Exact(std::uint32_t rgb) {
        if (sorted_.empty()) {
            // By colour, then by place in the search order, so that the
            // first entry of a colour is found.
            for (std::size_t at = 0; at < order_.size(); ++at)
                sorted_.push_back((std::uint64_t{Entry(order_[at])} << 16) | (at << 8) | order_[at]);
            std::sort(sorted_.begin(), sorted_.end());
        }
        // The key with zero place and entry is the smallest possible for this colour, so
        // lower_bound lands on its earliest place in the order, or on another colour if the
        // palette lacks it.
        const auto found = std::lower_bound(sorted_.begin(), sorted_.end(), std::uint64_t{rgb} << 16);
        if (found == sorted_.end() || (*found >> 16) != rgb) return std::nullopt;
        return static_cast<std::uint8_t>(*found & 0xFF);
    }
    std::uint8_t Nearest(std::uint32_t rgb) const {
        std::uint8_t best = 0;
        std::int64_t bestDistance = -1;
        for (const std::uint8_t k : order_) {
            const std::uint32_t e = table_[k];
            const auto d = [&](int shift) {
                const std::int64_t a = (rgb >> shift) & 0xFF, b = (e >> shift) & 0xFF;
                return (a - b) * (a - b);
            };
            const std::int64_t distance = d(16) + d(8) + d(0);
            // The strict comparison keeps the earlier entry on a tie: for red 10, entries with red
            // 8 and red 12 are both at distance 4, and the first in the order wins. The -1 start
            // makes the first entry always count.
            if (bestDistance < 0 || distance < bestDistance) {
                best = k;
                bestDistance = distance;
            }
        }
        return best;
    }

private:
    std::array<std::uint32_t, kFullPaletteSize> table_;
    std::vector<std::uint8_t> order_;
    std::vector<std::uint64_t> sorted_;  // colour << 16 | place in order_ << 8 | entry
};

}  // namespace

MappedPixels MapColours(const ImageFile& image, const Palette& palette, bool nearest, const std::string& name) {
    ColourFinder finder(palette, image.hasAlpha);
    const auto w = static_cast<std::size_t>(image.width);
    const auto h = static_cast<std::size_t>(image.height);
    MappedPixels mapped;
    mapped.indices.resize(w * h);
    // What a colour becomes: the index and whether nearest chose it; -1
    // for a colour the palette lacks.
    std::unordered_map<std::uint32_t, int> cache;
    // Returns the palette index, or -1 when the colour is missing and nearest is off. Any alpha
    // other than 0 is treated as opaque. The approximated flag is set only when Nearest was used,
    // never together with -1.
    auto lookUp = [&](const FileColour& c, bool& approximated) -> int {
        approximated = false;
        if (c.alpha == 0) return 0;
        const std::uint32_t rgb = Rgb(c);
        if (const auto exact = finder.Exact(rgb)) return *exact;
        if (!nearest) return -1;
        approximated = true;
        return finder.Nearest(rgb);
    };
    auto fail = [&](std::size_t x, std::size_t y, const FileColour& c) {
        return PackError(PackMessage::ColourNotInPalette,
                         {name, std::to_string(x), std::to_string(y), ColourText(c)});
    };
    if (image.indexed) {
        // One decision per file index, then a table lookup per pixel.
        int byIndex[256];
        bool approximatedIndex[256] = {};
        for (int i = 0; i < 256; ++i) {
            const FileColour c = static_cast<std::size_t>(i) < image.palette.size() ? image.palette[i] : FileColour{};
            // The order of the tests decides the result. Transparency wins over colour; then an
            // equal colour at the same index keeps that index. If the palette has the same red at
            // 5 and 9, a file's 9 stays 9, where the search would give 5 and make an untouched
            // picture look changed.
            if (c.alpha == 0) byIndex[i] = 0;
            else if (Rgb(c) == finder.Entry(static_cast<std::size_t>(i))) byIndex[i] = i;
            else byIndex[i] = lookUp(c, approximatedIndex[i]);
        }
        for (std::size_t y = 0; y < h; ++y) {
            const std::uint8_t* row = image.indices.data() + y * w;
            // Files are read top row first and pictures stored bottom row first: with h = 3, row 0
            // goes to output row 2.
            std::uint8_t* out = mapped.indices.data() + (h - 1 - y) * w;
            for (std::size_t x = 0; x < w; ++x) {
                const int to = byIndex[row[x]];
                // A missing colour fails here and not while byIndex is filled, so a file may carry
                // foreign colours in palette entries that no pixel uses.
                if (to < 0) {
                    const FileColour c = row[x] < image.palette.size() ? image.palette[row[x]] : FileColour{};
                    throw fail(x, y, c);
                }
                if (approximatedIndex[row[x]]) ++mapped.nearestPixels;
                out[x] = static_cast<std::uint8_t>(to);
            }
        }
        return mapped;
    }
    for (std::size_t y = 0; y < h; ++y) {
        const FileColour* row = image.colours.data() + y * w;
        std::uint8_t* out = mapped.indices.data() + (h - 1 - y) * w;
        for (std::size_t x = 0; x < w; ++x) {
            const FileColour& c = row[x];
            // All fully transparent pixels share one key, whatever colour they hide. It cannot
            // meet a real colour, since Rgb() stays at or below 0xFFFFFF.
            const std::uint32_t key = c.alpha == 0 ? 0xFF000000u : Rgb(c);
            auto found = cache.find(key);
            if (found == cache.end()) {
                bool approximated = false;
                const int to = lookUp(c, approximated);
                // Bit 0x100 lies above the 8-bit index and records that nearest chose it: index 7
                // becomes 0x107. Later pixels of the colour are then counted without a new search.
                found = cache.emplace(key, approximated ? to | 0x100 : to).first;
            }
            // This test must come before the flag test, because -1 has bit 0x100 set as well.
            if (found->second < 0) throw fail(x, y, c);
            if (found->second & 0x100) ++mapped.nearestPixels;
            out[x] = static_cast<std::uint8_t>(found->second & 0xFF);
        }
    }
    return mapped;
}

// ---- Checking ----

CheckedPicture CheckPicture(const ArchiveTable& table, DataSet set, std::int32_t number,
                            const std::filesystem::path& file, const Palette& global, bool nearest) {
    CheckedPicture checked;
    checked.file = file;
    checked.number = number;
    std::vector<std::uint8_t> model;
    std::int32_t paletteLength = 0;
    try {
        // The model bytes are kept beyond decoding: EncodePictureRecord takes them below as the
        // pattern for the new record.
        ReadPictureRecord(table, set, number, checked.old.info, model);
        paletteLength = DecodePicture(checked.old.info, model, checked.old.pixels);
        // Thrown inside the try on purpose, so that the handler below turns it into
        // OldPictureUnreadable like any other archive error.
        if (paletteLength == kNotDecodable) throw ArchiveError(ArchiveMessage::DecodeFailed);
    } catch (const ArchiveError& error) {
        throw PackError(PackMessage::OldPictureUnreadable, {std::to_string(number), error.what()});
    }
    const auto& old = checked.old;
    const std::size_t length = static_cast<std::size_t>(paletteLength);
    // For 4 x 2 pixels and a palette length of 12, a buffer of 20 bytes yields its last 12 as the
    // palette, while one of 15 yields none.
    const std::size_t oldPixels = static_cast<std::size_t>(old.info.width) * static_cast<std::size_t>(old.info.height);
    // A raw record may hold fewer bytes than its pixels need: its palette
    // is what it holds after them, or nothing.
    const std::vector<std::uint8_t> paletteBytes =
        old.pixels.size() >= oldPixels + length
            ? std::vector<std::uint8_t>(old.pixels.end() - static_cast<std::ptrdiff_t>(length), old.pixels.end())
            : std::vector<std::uint8_t>();
    // Has to run before ChoosePalette, which sees the result through the reference old.
    PaletteFromBytes(paletteBytes.data(), paletteBytes.size(), checked.old.ownPalette);

    const ImageFile image = ReadImageFile(file);
    MappedPixels mapped = MapColours(image, ChoosePalette(old.ownPalette, global), nearest, Utf8FromPath(file));
    checked.pixels = std::move(mapped.indices);
    checked.nearestPixels = mapped.nearestPixels;
    // Starts from the old index record, so fields other than width and height carry over. Offset
    // and length are still the old ones here; PlanChecked replaces them for changed pictures.
    checked.info = old.info;
    checked.info.width = image.width;
    checked.info.height = image.height;
    // The sizes are compared first because 2 x 4 and 4 x 2 have equally many pixels. The length
    // test keeps std::equal, which does not check its second range, from running past a short old
    // record.
    checked.unchanged = old.info.width == image.width && old.info.height == image.height &&
                        old.pixels.size() >= checked.pixels.size() &&
                        std::equal(checked.pixels.begin(), checked.pixels.end(), old.pixels.begin());
    // Encoded even when unchanged, since PlanImport may clear that flag and then needs the record.
    checked.record = EncodePictureRecord(model, checked.pixels, paletteBytes);
    if (checked.record.size() > kMaxDataLength || checked.pixels.size() + paletteBytes.size() > kMaxDecodedSize)
        throw PackError(PackMessage::PictureTooLarge,
                        {Utf8FromPath(file), std::to_string(image.width), std::to_string(image.height)});
    return checked;
}

// ---- Planning ----

std::int32_t ImportPlan::Changed() const {
    // pictures also holds the unchanged ones, so its size is not the number of records to write.
    return static_cast<std::int32_t>(
        std::count_if(pictures.begin(), pictures.end(), [](const CheckedPicture& p) { return !p.unchanged; }));
}

std::optional<std::filesystem::path> FindArchiveFile(const std::filesystem::path& gameRoot, DataSet set,
                                                     ArchiveKind kind) {
    return ResolveNoCase(gameRoot, std::filesystem::path(kBinFolder) / kArchivePatterns[EntryIndex(set, kind)]);
}

// Example: the file has 100 bytes and records reach over 100 to 120 and 150 to 170. For n = 20 the
// start moves to 120, and the gap up to 150 is enough. For n = 40 it is not, so the start moves on
// to 170.
std::uint64_t NewDataStart(std::uint64_t fileLength, const std::vector<std::uint8_t>& index, std::uint64_t n) {
    // Records that reach past the file's end read zeros there; the new
    // data goes where none of them lies, so that they read as before.
    // Records the reader refuses as too long are never read and need no room.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> beyond;
    for (std::size_t at = 0; at + kIndexRecordSize <= index.size(); at += kIndexRecordSize) {
        PictureInfo info;
        // Copied out with memcpy because a record in the byte buffer need not be aligned for
        // PictureInfo. A partial record at the index's end is left out by the loop's condition.
        std::memcpy(&info, index.data() + at, sizeof info);
        // Added in 64 bits; two 32-bit values could wrap and make a record beyond the end look as
        // if it lay inside the file.
        const std::uint64_t end = std::uint64_t{info.dataOffset} + info.dataLength;
        if (info.dataLength == 0 || info.dataLength > kMaxDataLength || end <= fileLength) continue;
        // Only the part past the end matters: offset 90 and length 30 in a file of 100 bytes is
        // kept as 100 to 120.
        beyond.emplace_back(std::max<std::uint64_t>(info.dataOffset, fileLength), end);
    }
    std::sort(beyond.begin(), beyond.end());
    std::uint64_t start = fileLength;
    for (const auto& [first, end] : beyond) {
        // Leaving early is right only because the list is sorted by first byte: every later record
        // starts at or after this one.
        if (first >= start + n) break;
        // max, because a short record may lie inside a longer one: after 100 to 200, a record from
        // 110 to 120 must not pull the start back.
        start = std::max(start, end);
    }
    return start;
}

ImportPlan PlanChecked(const std::filesystem::path& gameRoot, const ArchiveTable& table, DataSet set,
                       std::vector<CheckedPicture> pictures) {
    const std::string edition = std::to_string(static_cast<int>(set));
    const auto indexFile = FindArchiveFile(gameRoot, set, ArchiveKind::PictureIndex);
    const auto dataFile = FindArchiveFile(gameRoot, set, ArchiveKind::PictureData);
    if (!indexFile || !dataFile || !table.IsOpen(set, ArchiveKind::PictureIndex) ||
        !table.IsOpen(set, ArchiveKind::PictureData))
        throw PackError(PackMessage::ArchivesNotOpen, {edition});
    ImportPlan plan;
    plan.gameRoot = gameRoot;
    plan.set = set;
    plan.indexFile = *indexFile;
    plan.dataFile = *dataFile;
    plan.pictures = std::move(pictures);
    // Callers may pass pictures in any order; the records are laid out by picture number.
    std::sort(plan.pictures.begin(), plan.pictures.end(),
              [](const CheckedPicture& a, const CheckedPicture& b) { return a.number < b.number; });
    std::error_code error;
    plan.dataStamp = {std::filesystem::file_size(*dataFile, error), {}};
    // Skipped after a failed file_size, as a successful second call would clear the error before
    // it is tested.
    if (!error) plan.dataStamp.time = std::filesystem::last_write_time(*dataFile, error);
    if (error) throw PackError(PackMessage::ReadFailed, {Utf8FromPath(*dataFile), error.message()});
    {
        std::ifstream in(*indexFile, std::ios::binary);
        plan.index.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) throw PackError(PackMessage::ReadFailed, {Utf8FromPath(*indexFile), std::strerror(errno)});
    }
    std::uint64_t total = 0;
    for (const auto& picture : plan.pictures) {
        if (picture.unchanged) continue;
        // A picture beyond the index as it is now cannot be written.
        if (static_cast<std::uint64_t>(picture.number) * kIndexRecordSize + kIndexRecordSize > plan.index.size())
            throw PackError(PackMessage::InstallationChanged, {Utf8FromPath(*indexFile)});
        total += picture.record.size();
    }
    plan.dataStart = NewDataStart(plan.dataStamp.size, plan.index, total);
    // An end of exactly 4 GiB is allowed, because the end is exclusive and only the offsets must
    // fit in 32 bits. The casts below rely on this test.
    if (plan.dataStart + total > 0x100000000ull) throw PackError(PackMessage::DataFileFull, {Utf8FromPath(*dataFile)});
    std::uint64_t at = plan.dataStart;
    for (auto& picture : plan.pictures) {
        if (picture.unchanged) continue;
        // The changed records lie back to back: from 1000, records of 40 and 60 bytes get offsets
        // 1000 and 1040, and an unchanged picture between them takes no room. Only picture.info is
        // updated; plan.index stays as read.
        picture.info.dataOffset = static_cast<std::uint32_t>(at);
        picture.info.dataLength = static_cast<std::uint32_t>(picture.record.size());
        at += picture.record.size();
    }
    return plan;
}

ImportPlan PlanImport(const std::filesystem::path& gameRoot, const ArchiveTable& table, DataSet set,
                      const std::vector<ImportSource>& sources, const Palette& global, bool nearest,
                      bool skipUnchanged, const CheckProgress& progress) {
    // PlanChecked tests this again, but only after all files are checked; here it fails before
    // that work.
    if (!table.IsOpen(set, ArchiveKind::PictureIndex) || !table.IsOpen(set, ArchiveKind::PictureData))
        throw PackError(PackMessage::ArchivesNotOpen, {std::to_string(static_cast<int>(set))});
    std::vector<CheckedPicture> pictures;
    pictures.reserve(sources.size());
    for (const ImportSource& source : sources) {
        CheckedPicture checked = CheckPicture(table, set, source.number, source.file, global, nearest);
        // Clearing the flag makes PlanChecked place the record like a changed one. It must happen
        // before the flag decides below whether the record is dropped.
        if (!skipUnchanged) checked.unchanged = false;
        // The writer needs the records only: a whole edition's pixels,
        // twice over, would not fit in memory.
        checked.old.pixels = {};
        checked.pixels = {};
        if (checked.unchanged) checked.record = {};
        pictures.push_back(std::move(checked));
        // Called after the file is added, so the first call reports 1 and the last the full total;
        // false on the last call still cancels. ImportCancelled does not derive from
        // std::exception, so callers must catch it by its own type.
        if (progress && !progress(pictures.size(), sources.size())) throw ImportCancelled{};
    }
    return PlanChecked(gameRoot, table, set, std::move(pictures));
}

}  // namespace kavelo
