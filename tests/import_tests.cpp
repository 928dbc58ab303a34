/*
 * Checks that importing picture files into an installation changes what was asked for and nothing
 * else, and that a restore undoes it. A typical test writes a sample installation into a temporary
 * folder, exports pictures (edited or not) beside it, turns those files into an import plan and
 * applies the plan. The result is judged in two ways: by the decoded pictures, which may move
 * within the data file, and by a byte-for-byte snapshot of the files. Archives opened for
 * exporting or planning have to be closed again before the plan is applied, which is why so much
 * work sits in short scopes. Further tests interrupt the writing, hold the lock, change files
 * behind the plan's back and drive the import and restore commands through their options and
 * output.
 */
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>

#include <cstring>
#include <map>
#include <sstream>

#include "archive_error.h"
#include "bmp.h"
#include "file_names.h"
#include "import_command.h"
#include "import_writer.h"
#include "item_export.h"
#include "open_game.h"
#include "pack_error.h"
#include "palette_files.h"
#include "picture_decoder.h"
#include "picture_import.h"
#include "picture_writer.h"
#include "platform_files.h"
#include "png_writer.h"
#include "sample_game.h"
#include "test_support.h"

namespace kavelo {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Every file under root but the backups, by relative path: what "nothing
// written" and "exactly as before" compare.
std::map<std::string, std::vector<std::uint8_t>> Snapshot(const fs::path& root) {
    // Folders themselves are not recorded, so an empty folder left behind does not show in a
    // comparison.
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::end(it); ++it) {
        const auto relative = it->path().lexically_relative(root);
        // The iterator visits a folder before its contents, so recursion can still be called off
        // here. An entry of this name is left out even when it is a plain file, which the test
        // that blocks the backup folder with a file relies on.
        if (relative == kBackupFolder) {
            it.disable_recursion_pending();
            continue;
        }
        // The generic form has forward slashes on each platform, so the keys do not depend on the
        // system's separator.
        if (it->is_regular_file()) files[relative.generic_string()] = test::ReadBytes(it->path());
    }
    return files;
}

// What a picture reads as: its index fields but where its data lies, its
// pixels and own palette, or the reader's error.
struct PictureState {
    PictureInfo info{};
    std::vector<std::uint8_t> pixels;
    Palette palette;
    std::string error;
    bool operator==(const PictureState& other) const {
        // The index fields are compared as raw bytes, so a field added to PictureInfo takes part
        // without a change here. Padding bytes, if there were any, would take part too.
        return std::memcmp(&info, &other.info, sizeof info) == 0 && pixels == other.pixels &&
               palette == other.palette && error == other.error;
    }
};

// Opens the installation anew on each call, so the result is what lies on disk now and not what an
// earlier reader held. An ArchiveError becomes part of the picture's state and the loop goes on,
// which lets damaged records be compared like sound ones; an exception of another type ends the
// call.
std::vector<PictureState> Pictures(const fs::path& root, DataSet set) {
    cli::OpenGame open(root.string());
    std::vector<PictureState> states(static_cast<std::size_t>(PictureCount(open.table, set)));
    for (std::size_t n = 0; n < states.size(); ++n) {
        // Declared inside the loop so that a picture that fails to read cannot show pixels or
        // fields of the one before it.
        PictureImage image;
        try {
            ReadPicture(open.table, set, static_cast<std::int32_t>(n), image, true);
            const std::size_t size = static_cast<std::size_t>(image.info.width) * static_cast<std::size_t>(image.info.height);
            // Keeps width times height pixels and drops what the buffer holds beyond them: a 4 x 3
            // picture in a 16-byte buffer gives 12. The min covers a buffer shorter than the
            // picture.
            states[n].pixels.assign(image.pixels.begin(), image.pixels.begin() + static_cast<std::ptrdiff_t>(std::min(size, image.pixels.size())));
            states[n].palette = image.ownPalette;
        } catch (const ArchiveError& error) {
            states[n].error = error.what();
        }
        // Runs after a failed read as well, so the fields the reader had filled in by then are
        // compared along with its error.
        states[n].info = image.info;
        // An import may put a record elsewhere and encode it to another length without changing
        // the picture, so these two fields must not count as a difference.
        states[n].info.dataOffset = states[n].info.dataLength = 0;
    }
    return states;
}

// An installation and the pictures it holds, opened as the command line
// opens it.
struct Game {
    // The palettes are listed at once because open.global is used by whoever holds a Game:
    // ExportPicture hands it to ChoosePalette, and Plan to PlanImport.
    explicit Game(const fs::path& root) : open(root.string()) { ListPalettes(open.game, open.global); }
    cli::OpenGame open;
    ArchiveTable& table() { return open.table; }
};

// Writes picture n of the edition as the export does, into folder; edit,
// when given, changes its pixels (and may change its size) first.
void ExportPicture(Game& game, DataSet set, std::int32_t n, const fs::path& folder, bool png,
                   const std::function<void(PictureImage&)>& edit = {}) {
    // The edit runs before the palette is chosen and the file written, so a change to the size or
    // to the picture's own palette reaches the file too.
    PictureImage image;
    ReadPicture(game.table(), set, n, image, true);
    if (edit) edit(image);
    // The base name carries no extension; the writers add theirs. Picture 3 of edition 0 becomes
    // KV0000003 and picture 1 of edition 1 KV1000001: prefix, edition digit, six-digit number. The
    // prefix must be the one Plan gives to CollectSources.
    const std::string base = PictureBaseName(NormaliseFolder(folder.string()), "KV", set, n);
    const Palette& palette = ChoosePalette(image.ownPalette, game.open.global);
    if (png) SavePictureAsPng(base, image, palette);
    else WriteBmp(base, image, palette);
}
void ExportPicture(const fs::path& root, DataSet set, std::int32_t n, const fs::path& folder, bool png,
                   const std::function<void(PictureImage&)>& edit = {}) {
    // Opens the installation for this one export and closes it on return, so a test can go
    // straight on to an import.
    Game game(root);
    ExportPicture(game, set, n, folder, png, edit);
}

// A picture twice as wide, its left half as before and its right half of
// colour index 17: a new size and new pixels.
void Widen(PictureImage& image) {
    // Taken before the width is doubled below, since the copying needs the old row length.
    const auto w = static_cast<std::size_t>(image.info.width), h = static_cast<std::size_t>(image.info.height);
    // Filled with 17 first, so that copying the old rows into the left halves completes the
    // picture. With w = 4, row 1 goes from offsets 4 to 7 to offsets 8 to 11, and 12 to 15 stay
    // 17. The source must hold at least w * h pixels.
    std::vector<std::uint8_t> wide(2 * w * h, 17);
    for (std::size_t r = 0; r < h; ++r) std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(r * w), w, wide.begin() + static_cast<std::ptrdiff_t>(2 * r * w));
    image.info.width *= 2;
    image.pixels = std::move(wide);
}

// Gives each test its own sample installation. Exported files go into folders beside it, never
// inside it, so they cannot turn up in a snapshot of the installation.
class ImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set for each test because error texts are compared literally and one test switches to
        // Chinese.
        SetLanguage(Language::English);
        demo::WriteSampleGame(game());
    }
    fs::path game() const { return dir.path() / "game"; }
    // Creates the folder if needed but does not empty it: a test that uses the same name twice has
    // to clear it itself.
    fs::path folder(const char* name) const {
        fs::create_directories(dir.path() / name);
        return dir.path() / name;
    }
    // Builds the plan for all files in a folder. The archives opened here are closed on return, so
    // the plan is applied while this reader no longer holds them. With skipUnchanged false,
    // pictures equal to the stored ones are encoded and written all the same.
    ImportPlan Plan(DataSet set, const fs::path& files, bool skipUnchanged = true, bool nearest = false) {
        Game g(game());
        const auto sources = CollectSources({files}, "KV", set, PictureCount(g.table(), set));
        return PlanImport(game(), g.table(), set, sources, g.open.global, nearest, skipUnchanged);
    }

    TempDir dir;
};

// Every readable picture of every edition exported as PNG and as BMP and
// imported again, each one re-encoded: no decoded pixel, palette or index
// field changes, no record grows, and the damaged records read as before.
// Importing the same files again changes nothing at all.
TEST_F(ImportTest, RoundTripOfTheWholeSampleIsExact) {
    for (int d = 0; d < kDataSetCount; ++d) {
        const auto set = static_cast<DataSet>(d);
        // Taken once and compared after both passes. The BMP pass starts from what the PNG pass
        // wrote, so it also shows that an import's output can itself be exported and imported.
        const auto before = Pictures(game(), set);
        for (const bool png : {true, false}) {
            SCOPED_TRACE(testing::Message() << "edition " << d << (png ? " PNG" : " BMP"));
            const fs::path out = folder(png ? "png" : "bmp");
            // The folder still holds the previous edition's files, and a name with another
            // edition's digit is an error.
            fs::remove_all(out);
            fs::create_directories(out);
            // The stored length of each exported record, by picture number. Its size is also the
            // number of pictures the plan must contain.
            std::map<std::int32_t, std::uint32_t> oldLengths;
            {
                // This scope closes the archives before the import replaces files.
                Game g(game());
                for (std::int32_t n = 0; n < static_cast<std::int32_t>(before.size()); ++n) {
                    // A damaged record has no pixels to export. It stays out of the import, and
                    // the final comparison expects the same error from it.
                    if (!before[static_cast<std::size_t>(n)].error.empty()) continue;
                    ExportPicture(g, set, n, out, png);
                    PictureInfo info;
                    std::vector<std::uint8_t> record;
                    ReadPictureRecord(g.table(), set, n, info, record);
                    oldLengths[n] = info.dataLength;
                }
            }
            // Without this false the untouched pictures would count as unchanged and the encoder
            // would not be tested at all.
            const ImportPlan plan = Plan(set, out, false);
            ASSERT_EQ(plan.Changed(), static_cast<std::int32_t>(oldLengths.size()));
            for (const auto& picture : plan.pictures) EXPECT_LE(picture.record.size(), oldLengths[picture.number]) << picture.number;
            ApplyImport(plan);
            EXPECT_EQ(Pictures(game(), set), before);

            const auto files = Snapshot(game());
            // The same files again, now with unchanged pictures skipped: the plan is empty, and
            // applying it must leave even the raw bytes alone.
            const ImportPlan again = Plan(set, out);
            EXPECT_EQ(again.Changed(), 0);
            EXPECT_EQ(ApplyImport(again).written, 0);
            EXPECT_EQ(Snapshot(game()), files);
        }
    }
}

// An edited picture comes back as edited, its size too, with the fields
// that are not its data as they were; restore puts every byte back.
TEST_F(ImportTest, ImportsAnEditAndRestoresEveryByte) {
    const auto original = Snapshot(game());
    const auto before = Pictures(game(), DataSet::V3);
    const fs::path edits = folder("edits");
    // Picture 2 has its own palette; 3842 is one of the hidden palettes.
    for (const std::int32_t n : {2, 3842}) ExportPicture(game(), DataSet::V3, n, edits, n == 2, Widen);
    const WriteResult result = ApplyImport(Plan(DataSet::V3, edits));
    EXPECT_EQ(result.written, 2);
    ASSERT_FALSE(result.backupName.empty());
    const auto after = Pictures(game(), DataSet::V3);
    for (std::size_t n = 0; n < before.size(); ++n) {
        if (n != 2 && n != 3842) {
            EXPECT_EQ(after[n], before[n]) << n;
            continue;
        }
        // The expected state is the old one put through the same Widen that edited the file.
        // Fields other than the width therefore have to come back as they were, and so does the
        // palette.
        PictureState expected = before[n];
        PictureImage widened;
        widened.info = expected.info;
        widened.pixels = expected.pixels;
        Widen(widened);
        expected.info = widened.info;
        expected.pixels = widened.pixels;
        EXPECT_EQ(after[n], expected) << n;
    }
    EXPECT_EQ(ListBackups(game()), std::vector<std::string>{result.backupName});
    // Without a name, and with a single backup present, this restores the one just made; the call
    // below names it.
    RestoreBackup(game());
    EXPECT_EQ(Snapshot(game()), original);
    // Twice is the same as once.
    RestoreBackup(game(), result.backupName);
    EXPECT_EQ(Snapshot(game()), original);
}

// What a page does: check one file against picture N, show the old and
// the new picture, then apply.
TEST_F(ImportTest, OneFileCheckedThenApplied) {
    const fs::path edits = folder("edits");
    ExportPicture(game(), DataSet::Base, 3, edits, true, Widen);
    const auto original = Snapshot(game());
    Game g(game());
    // Checking reads the file and the old picture but writes nothing, as the snapshot below
    // confirms. The result carries both pictures, so old and new can be shown side by side.
    CheckedPicture checked =
        CheckPicture(g.table(), DataSet::Base, 3, edits / "KV0000003.png", g.open.global, false);
    EXPECT_FALSE(checked.unchanged);
    EXPECT_EQ(checked.info.width, 2 * checked.old.info.width);
    EXPECT_EQ(checked.pixels.size(), static_cast<std::size_t>(checked.info.width) * static_cast<std::size_t>(checked.info.height));
    EXPECT_EQ(Snapshot(game()), original);
    // Copied because checked is moved into the plan on the next line and its pixels are needed
    // once more at the end.
    const auto pixels = checked.pixels;
    ImportPlan plan = PlanChecked(game(), g.table(), DataSet::Base, {std::move(checked)});
    // What a page does before it writes: nothing of ours holds the files.
    g.table().CloseAll();
    ApplyImport(plan);
    EXPECT_EQ(Pictures(game(), DataSet::Base)[3].pixels, pixels);
}

// Records that reach past the data file's end read zeros there; the new
// data goes beyond them, so they read exactly as before.
TEST_F(ImportTest, DamagedRecordsReadAsBeforeAfterAnImport) {
    const fs::path index = game() / demo::kSampleArchiveNames[4];  // Ex
    const fs::path data = game() / demo::kSampleArchiveNames[5];
    auto bytes = test::ReadBytes(index);
    // The data file's length before the import; the damaged offsets and the expected start of the
    // new data are counted from it.
    const auto length = static_cast<std::uint32_t>(fs::file_size(data));
    const std::pair<std::size_t, std::pair<std::uint32_t, std::uint32_t>> damage[] = {
        {5, {length - 4, 40}},        // begins inside the file, ends past it
        {6, {length + 100, 60}},      // lies wholly past the end
        {7, {0x80000000u, 30}},       // far beyond: the new data fits before it
        {8, {0xFFFFFFF0u, 0x40}},     // reaches past what 32 bits address
    };
    for (const auto& [n, field] : damage) {
        // In an index record the data offset is the four bytes at 4 and the data length the four
        // bytes at 8.
        std::memcpy(bytes.data() + n * kIndexRecordSize + 4, &field.first, 4);
        std::memcpy(bytes.data() + n * kIndexRecordSize + 8, &field.second, 4);
    }
    demo::WriteFile(index, bytes);
    const auto before = Pictures(game(), DataSet::Ex);
    const fs::path edits = folder("edits");
    ExportPicture(game(), DataSet::Ex, 1, edits, true, Widen);
    const ImportPlan plan = Plan(DataSet::Ex, edits);
    // Record 5 ends at length + 36 and record 6 covers length + 100 to length + 160. The 64 bytes
    // between them are too few for the widened picture, so the new data starts after record 6,
    // well short of record 7 at 0x80000000.
    EXPECT_EQ(plan.dataStart, std::uint64_t{length} + 160);
    ApplyImport(plan);
    const auto after = Pictures(game(), DataSet::Ex);
    // The damaged records are among those compared, so data written into a range they claim would
    // show up here as changed pixels.
    for (std::size_t n = 0; n < before.size(); ++n)
        if (n != 1) {
            EXPECT_EQ(after[n], before[n]) << n;
        }
    EXPECT_NE(after[1], before[1]);
}

TEST(NewDataStartTest, FindsTheFirstGapBeyondTheRecordsPastTheEnd) {
    // Builds index bytes from pairs of offset and length; the other bytes of each record stay
    // zero.
    auto index = [](std::vector<std::pair<std::uint32_t, std::uint32_t>> records) {
        std::vector<std::uint8_t> bytes(records.size() * kIndexRecordSize);
        for (std::size_t i = 0; i < records.size(); ++i) {
            std::memcpy(bytes.data() + i * kIndexRecordSize + 4, &records[i].first, 4);
            std::memcpy(bytes.data() + i * kIndexRecordSize + 8, &records[i].second, 4);
        }
        return bytes;
    };
    // Each case assumes a data file of 100 bytes and asks where need bytes may go. A record at 200
    // leaves exactly 100 free, so 100 bytes still fit at 100. A record at 150 leaves 50, so the
    // start moves to its end, 160. In the overlapping case 100 to 110 is too small, the two
    // records together end at 150, and 50 bytes fit there before 400.
    const struct {
        const char* what;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> records;
        std::uint64_t need;
        std::uint64_t start;
    } cases[] = {
        {"all inside the file", {{0, 50}, {50, 50}}, 10, 100},
        {"one reaching past the end", {{90, 30}}, 10, 120},
        {"a gap large enough before a far record", {{200, 10}}, 100, 100},
        {"a gap too small", {{150, 10}}, 100, 160},
        {"overlapping records past the end", {{110, 20}, {120, 30}, {400, 1}}, 50, 150},
        {"empty and over-long records need no room", {{100, 0}, {100, kMaxDataLength + 1}}, 10, 100},
    };
    for (const auto& c : cases) EXPECT_EQ(NewDataStart(100, index(c.records), c.need), c.start) << c.what;
}

// Each mistake is named with its file, in the language asked for, and
// nothing is written.
TEST_F(ImportTest, MistakesAreNamedAndNothingIsWritten) {
    const fs::path files = folder("files");
    const std::string where = NormaliseFolder(files.string());
    auto writeBytes = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) { demo::WriteFile(files / name, bytes); };
    // A bare 54-byte BMP header: the signature, an info header of 40 bytes at offset 14 and 8 bits
    // per pixel at offset 28. No colour table follows.
    std::vector<std::uint8_t> bmpHeader(54, 0);
    bmpHeader[0] = 'B';
    bmpHeader[1] = 'M';
    bmpHeader[14] = 40;
    bmpHeader[28] = 8;
    // Puts width and height at their places in the header, 18 and 22. The 0 x 0 and the 70000 x
    // 70000 file lack a colour table just as the 4 x 4 one does, yet are expected to fail on their
    // size, so the size has to be checked before the table.
    auto sized = [&](std::uint32_t w, std::uint32_t h) {
        auto b = bmpHeader;
        std::memcpy(b.data() + 18, &w, 4);
        std::memcpy(b.data() + 22, &h, 4);
        return b;
    };
    // The expected error is the beginning of the message, so texts that end in a colour or in a
    // reason from the system can stop short of it. A non-empty extra makes the run use a path that
    // does not exist instead of the folder.
    const struct {
        const char* what;
        std::function<void()> make;
        std::string extra;  // more arguments
        std::string error;  // %1: the folder of the files
    } cases[] = {
        {"a name that does not parse", [&] { writeBytes("picture.png", {}); }, "",
         "%1picture.png: the name is not prefix KV, edition digit and picture number (as export-pictures names files)"},
        {"another edition's digit", [&] { ExportPicture(game(), DataSet::Ex, 1, files, true); }, "",
         "%1KV1000001.png: the name is of edition 1, not of edition 0 being imported into"},
        {"a number the edition lacks", [&] { writeBytes("KV0000014.png", {}); }, "",
         "%1KV0000014.png: the edition has no picture 14 (numbers 0 to 13)"},
        {"two files for one picture",
         [&] {
             ExportPicture(game(), DataSet::Base, 3, files, true);
             ExportPicture(game(), DataSet::Base, 3, files, false);
         },
         "", "two files for picture 3: %1KV0000003.bmp and %1KV0000003.png"},
        {"a colour not in the palette",
         [&] {
             Game g(game());
             PictureImage image;
             ReadPicture(g.table(), DataSet::Base, 3, image, true);
             Palette changed = g.open.global;
             // Flips the lowest bit of each of the three low bytes of the colour that pixel 0
             // uses. The file then shows that pixel in a colour other than the one the game's
             // palette has for its index.
             changed[image.pixels[0]] ^= 0x010101;
             WriteBmp(where + "KV0000003", image, changed);
         },
         "", "%1KV0000003.bmp: the colour #"},
        {"a damaged PNG", [&] { writeBytes("KV0000003.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0}); }, "",
         "%1KV0000003.png: damaged PNG file: "},
        {"a damaged BMP", [&] { writeBytes("KV0000003.bmp", sized(4, 4)); }, "",
         "%1KV0000003.bmp: damaged BMP file: the colour table ends early"},
        {"a 0 x 0 picture", [&] { writeBytes("KV0000003.bmp", sized(0, 0)); }, "",
         "%1KV0000003.bmp: the picture has no pixels"},
        {"an oversized picture", [&] { writeBytes("KV0000003.bmp", sized(70000, 70000)); }, "",
         "%1KV0000003.bmp: the picture is too large (70000 x 70000)"},
        {"a missing path", [] {}, " '" + (dir.path() / "nowhere").string() + "'",
         (dir.path() / "nowhere").string() + ": no such file or folder"},
        {"an installation that cannot be written (its backup folder is a file)",
         [&] {
             // The picture itself is valid and changed, so the run gets as far as writing and
             // fails on the backup folder.
             ExportPicture(game(), DataSet::Base, 3, files, true, Widen);
             demo::WriteFile(game() / kBackupFolder, {1});
         },
         "", "writing " + (game() / kBackupFolder).string() + " failed: "},
    };
    // Taken once for all cases: as each must leave these bytes alone, the next starts from the
    // same installation.
    const auto original = Snapshot(game());
    for (const auto& c : cases) {
        fs::remove_all(files);
        fs::create_directories(files);
        c.make();
        cli::ImportOptions options;
        options.gameFolder = game().string();
        options.paths = {files.string()};
        if (!c.extra.empty()) options.paths = {(dir.path() / "nowhere").string()};
        std::ostringstream out, err;
        EXPECT_EQ(cli::RunImport(options, out, err), 1) << c.what;
        std::string expected = c.error;
        // Puts the real folder in place of each %1; the message about two files has two of them.
        for (std::size_t at; (at = expected.find("%1")) != std::string::npos;) expected.replace(at, 2, where);
        // rfind with position 0 matches at the very start or not at all, which makes this a test
        // for a prefix.
        EXPECT_EQ(err.str().rfind("kavelo-cli: " + expected, 0), 0u) << c.what << "\n" << err.str();
        EXPECT_EQ(Snapshot(game()), original) << c.what;
        // Clears away the file the last case puts there. Unlike remove_all, remove throws on a
        // folder that is not empty, so a backup left behind by a failed import would not pass
        // unnoticed.
        fs::remove(game() / kBackupFolder);
    }
    EXPECT_TRUE(ListBackups(game()).empty());

    SetLanguage(Language::SimplifiedChinese);
    fs::remove_all(files);
    fs::create_directories(files);
    writeBytes("KV0000014.png", {});
    cli::ImportOptions options;
    options.gameFolder = game().string();
    options.paths = {files.string()};
    std::ostringstream out, err;
    EXPECT_EQ(cli::RunImport(options, out, err), 1);
    // Compared whole, so a message that fell back to English would fail. The program's name in
    // front is not translated.
    EXPECT_EQ(err.str(), "kavelo-cli: " + where + "KV0000014.png: 数据集中没有图片14(编号0至13)\n");
}

// An interruption after any step leaves an installation that reads all
// the old pictures or all the new ones, and restore (when the backup was
// made) puts back every byte. A failure that is not a crash undoes the
// writing itself.
TEST_F(ImportTest, InterruptedAtEachStepThenOpenedAndRestored) {
    const fs::path edits = folder("edits");
    for (const std::int32_t n : {3, 9}) ExportPicture(game(), DataSet::Base, n, edits, true, Widen);
    const auto original = Snapshot(game());
    const auto oldPictures = Pictures(game(), DataSet::Base);
    // One undisturbed import supplies the new pictures to compare with. It is then restored and
    // its backup deleted, so that the loop starts from the original bytes and an empty list of
    // backups.
    ApplyImport(Plan(DataSet::Base, edits));
    const auto newPictures = Pictures(game(), DataSet::Base);
    // If old and new were equal, the comparisons in the loop could not tell which of the two an
    // interruption had left.
    ASSERT_NE(newPictures, oldPictures);
    RestoreBackup(game());
    ASSERT_EQ(Snapshot(game()), original);
    fs::remove_all(game() / kBackupFolder);

    for (int s = 0; s < kWriteStepCount; ++s) {
        const auto crashAt = static_cast<WriteStep>(s);
        SCOPED_TRACE(s);
        const ImportPlan plan = Plan(DataSet::Base, edits);
        WriteOptions options;
        // The hook runs after each step of the writing. SimulatedCrash stands for the process
        // ending there: nothing is undone and the files stay as that step left them.
        options.afterStep = [&](WriteStep step) {
            if (step == crashAt) throw SimulatedCrash{};
        };
        EXPECT_THROW(ApplyImport(plan, options), SimulatedCrash);
        // The index decides which pictures are read. Until it is replaced it still points to the
        // old data, whatever has been added to the data file; from then on all the new pictures
        // are read.
        EXPECT_EQ(Pictures(game(), DataSet::Base), crashAt == WriteStep::IndexReplaced ? newPictures : oldPictures);
        EXPECT_EQ(Pictures(game(), DataSet::Ex), Pictures(dir.path() / "game", DataSet::Ex));
        // Right after locking, no backup exists and no file has been touched, so there is nothing
        // to restore.
        if (crashAt == WriteStep::Locked) {
            EXPECT_TRUE(ListBackups(game()).empty());
            EXPECT_EQ(Snapshot(game()), original);
        } else {
            RestoreBackup(game());
            EXPECT_EQ(Snapshot(game()), original);
        }
        fs::remove_all(game() / kBackupFolder);

        // A failure of the writing itself at the same point.
        if (crashAt == WriteStep::IndexReplaced) continue;
        // A PackError, unlike the simulated crash, makes the import clean up after itself: the
        // bytes must be back without a restore, and the unfinished import must leave no backup in
        // the list. The step after the index is replaced is left out of this half.
        options.afterStep = [&](WriteStep step) {
            if (step == crashAt) throw PackError(PackMessage::WriteFailed, {"disk", "full"});
        };
        EXPECT_THROW(ApplyImport(Plan(DataSet::Base, edits), options), PackError);
        EXPECT_EQ(Snapshot(game()), original);
        EXPECT_TRUE(ListBackups(game()).empty());
    }
}

TEST_F(ImportTest, TheLockKeepsImportsAndRestoresApart) {
    const fs::path edits = folder("edits");
    ExportPicture(game(), DataSet::Base, 3, edits, true, Widen);
    const ImportPlan plan = Plan(DataSet::Base, edits);
    fs::create_directories(game() / kBackupFolder);
    const auto original = Snapshot(game());
    {
        // Held until the end of the scope, so the import inside is refused. The same plan is
        // applied right after it, which also shows that the refusal changed nothing the plan
        // depends on.
        const FileLock held(game() / kLockFile);
        try {
            ApplyImport(plan);
            // Reached when no exception came. The code is checked in the catch because the type
            // PackError alone would not tell a held lock from another failure.
            ADD_FAILURE() << "no error";
        } catch (const PackError& error) {
            EXPECT_EQ(error.code(), PackMessage::Locked);
        }
        EXPECT_EQ(Snapshot(game()), original);
    }
    ApplyImport(plan);
    {
        const FileLock held(game() / kLockFile);
        try {
            RestoreBackup(game());
            ADD_FAILURE() << "no error";
        } catch (const PackError& error) {
            EXPECT_EQ(error.code(), PackMessage::Locked);
        }
    }
    RestoreBackup(game());
    EXPECT_EQ(Snapshot(game()), original);
}

// Files changed between reading and writing: the import is refused.
TEST_F(ImportTest, RefusesAnInstallationChangedSinceItWasRead) {
    const fs::path edits = folder("edits");
    ExportPicture(game(), DataSet::Base, 3, edits, true, Widen);
    // Entries 0 and 1 are the index and the data file of this edition. The byte added in the first
    // round stays, but the second plan is made with it in place, so just the newly changed file
    // can cause the second refusal.
    for (const std::size_t entry : {0u, 1u}) {
        const ImportPlan plan = Plan(DataSet::Base, edits);
        const fs::path file = game() / demo::kSampleArchiveNames[entry];
        auto bytes = test::ReadBytes(file);
        bytes.push_back(0);
        demo::WriteFile(file, bytes);
        // Taken after the change, so the comparison shows that the refused import itself wrote
        // nothing.
        const auto changed = Snapshot(game());
        try {
            ApplyImport(plan);
            ADD_FAILURE() << "no error";
        } catch (const PackError& error) {
            EXPECT_EQ(error.code(), PackMessage::InstallationChanged);
        }
        EXPECT_EQ(Snapshot(game()), changed);
        EXPECT_TRUE(ListBackups(game()).empty());
    }
}

// --out: a complete new installation, the original untouched; files that
// do not change are shared, the data file written to is not.
TEST_F(ImportTest, OutWritesANewInstallationAndLeavesTheOriginal) {
    const fs::path edits = folder("edits");
    ExportPicture(game(), DataSet::Base, 3, edits, false, Widen);
    const auto original = Snapshot(game());
    const fs::path copy = dir.path() / "copy";
    cli::ImportOptions options;
    options.gameFolder = game().string();
    options.paths = {edits.string()};
    options.out = copy.string();
    std::ostringstream out, err;
    ASSERT_EQ(cli::RunImport(options, out, err), 0) << err.str();
    EXPECT_EQ(Snapshot(game()), original);
    EXPECT_TRUE(ListBackups(game()).empty());
    const auto oldPictures = Pictures(game(), DataSet::Base);
    auto newPictures = Pictures(copy, DataSet::Base);
    EXPECT_NE(newPictures[3], oldPictures[3]);
    // Once picture 3 is known to differ, the old one takes its place, and a single comparison
    // covers all the others.
    newPictures[3] = oldPictures[3];
    EXPECT_EQ(newPictures, oldPictures);
    for (int d = 1; d < kDataSetCount; ++d) EXPECT_EQ(Pictures(copy, static_cast<DataSet>(d)), Pictures(game(), static_cast<DataSet>(d)));
    std::error_code error;
    // Two links mean that the copy and the original share this file. The data file of the edition
    // imported into must have a single link, as writing to a shared one would change the original
    // as well.
    EXPECT_EQ(HardLinkCount(copy / demo::kSampleArchiveNames[5], error), 2u);
    EXPECT_EQ(HardLinkCount(copy / demo::kSampleArchiveNames[1], error), 1u);

    std::ostringstream out2, err2;
    // The same command again: its target now holds the installation just written, so it is
    // refused.
    EXPECT_EQ(cli::RunImport(options, out2, err2), 1);
    EXPECT_EQ(err2.str(), "kavelo-cli: " + copy.string() + " exists and is not an empty folder\n");
    options.out = (game() / "inside").string();
    std::ostringstream out3, err3;
    EXPECT_EQ(cli::RunImport(options, out3, err3), 1);
    EXPECT_EQ(err3.str(), "kavelo-cli: " + options.out + " lies inside the installation\n");
    EXPECT_EQ(Snapshot(game()), original);
}

// The command line from end to end: a dry run writes nothing, --nearest
// says how many pixels it changed, restore lists and restores.
TEST_F(ImportTest, CommandLineImportsAndRestores) {
    const fs::path edits = folder("edits");
    PictureImage image;
    Palette global;
    {
        // Closed before the import: Windows replaces no file that is open.
        Game g(game());
        ReadPicture(g.table(), DataSet::Base, 3, image, true);
        global = g.open.global;
    }
    Palette off = global;
    // The colour differs in its lowest bit, so the nearest palette entry is expected to be the one
    // it came from. The pixels then get their old indices back, which is why the dry run reports
    // colours changed but counts the picture as unchanged.
    off[image.pixels[0]] ^= 0x000001;  // one colour slightly off in the file
    WriteBmp(NormaliseFolder(edits.string()) + "KV0000003", image, off);
    const auto original = Snapshot(game());
    cli::ImportOptions options;
    options.gameFolder = game().string();
    options.paths = {edits.string()};
    options.nearest = true;
    options.dryRun = true;
    std::ostringstream out, err;
    ASSERT_EQ(cli::RunImport(options, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("--nearest changed the colour of "), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("would import 0 pictures into dataset 0 (1 unchanged); nothing written"), std::string::npos)
        << out.str();
    EXPECT_EQ(Snapshot(game()), original);

    WriteBmp(NormaliseFolder(edits.string()) + "KV0000003", image, off);
    PictureImage wide = image;
    Widen(wide);
    // Written with the game's own palette, so this time it is the size and the added pixels that
    // make the picture count as changed.
    WriteBmp(NormaliseFolder(edits.string()) + "KV0000003", wide, global);
    options.dryRun = false;
    std::ostringstream out2, err2;
    ASSERT_EQ(cli::RunImport(options, out2, err2), 0) << err2.str();
    EXPECT_NE(out2.str().find("imported 1 picture into dataset 0 (0 unchanged); backup "), std::string::npos) << out2.str();
    EXPECT_NE(Snapshot(game()), original);

    cli::RestoreOptions restore;
    restore.gameFolder = game().string();
    restore.list = true;
    std::ostringstream list, listErr;
    EXPECT_EQ(cli::RunRestore(restore, list, listErr), 0);
    // The list is the bare backup names, one to a line, in the form the restore command takes
    // back.
    EXPECT_EQ(list.str(), ListBackups(game()).at(0) + "\n");
    restore.list = false;
    std::ostringstream done, doneErr;
    EXPECT_EQ(cli::RunRestore(restore, done, doneErr), 0) << doneErr.str();
    EXPECT_EQ(Snapshot(game()), original);
    // A well-formed name for which there is no backup: the error names the folder that was looked
    // for.
    restore.backup = "19990101-000000";
    std::ostringstream none, noneErr;
    EXPECT_EQ(cli::RunRestore(restore, none, noneErr), 1);
    EXPECT_EQ(noneErr.str(), "kavelo-cli: no backup in " + (game() / kBackupFolder / "19990101-000000").string() + "\n");
}

TEST(ImportCommandTest, UsageErrors) {
    // These lines are parsed but not carried out, so the installation and files they name need not
    // exist. Dataset 3 is accepted and 4 is not, and an import needs at least one file.
    const struct {
        const char* line;
        bool parses;
    } cases[] = {
        {"import G --dataset 0 f", true},
        {"import G --dataset 3 --nearest --dry-run --out N --prefix P --palette a.cgp f g", true},
        {"import G f", false},  // --dataset is required: a file's edition digit is checked against it
        {"import G --dataset 4 f", false},
        {"import G --dataset 0", false},
        {"restore G", true},
        {"restore G --backup 20261216-214530", true},
        {"restore G --list", true},
        {"restore", false},
    };
    for (const auto& c : cases) {
        // The parser and the options are made anew for each line, so that values from one line
        // cannot carry over into the next.
        CLI::App app;
        cli::ImportOptions import;
        cli::RestoreOptions restore;
        cli::AddImportCommand(app, import);
        cli::AddRestoreCommand(app, restore);
        app.require_subcommand(1);
        bool parsed = true;
        try {
            // The false says that the line does not begin with the program's name; its first word
            // is already the subcommand.
            app.parse(c.line, false);
        } catch (const CLI::ParseError&) {
            parsed = false;
        }
        EXPECT_EQ(parsed, c.parses) << c.line;
    }
}

}  // namespace
}  // namespace kavelo
