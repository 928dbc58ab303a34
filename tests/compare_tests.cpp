// Pairs of small installations that differ in one way each (and in all of
// them at once), compared folder with folder, snapshot with folder and
// snapshot with snapshot; the snapshot reader against damaged files; the
// filter's status field; the HTML report.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "animation.h"
#include "animation_writer.h"
#include "compare_command.h"
#include "compare_error.h"
#include "comparison.h"
#include "comparison_side.h"
#include "export_command.h"
#include "html_report.h"
#include "language.h"
#include "picture_writer.h"
#include "record_digest.h"
#include "sample_game.h"
#include "sha256.h"
#include "snapshot.h"
#include "test_support.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace kavelo {
namespace {

using nlohmann::json;

// One picture of a test installation: 4 × 3 of one colour index unless
// drawn otherwise.
struct PictureSpec {
    // Holds width × height colour indices, row after row. Nothing derives the length from `info`,
    // so a test that changes the size has to keep both in step: 6 × 2 still fits the 12 bytes of 4
    // × 3.
    std::vector<std::uint8_t> pixels;
    PictureInfo info;
    // 0 stores the pixels raw and 1 run-length coded. BaseGame() uses 3 for the one picture that
    // has its own palette.
    std::uint8_t version = 1;
    std::vector<std::uint8_t> palette;  // own palette bytes (version 2 and above)
    // When set, WriteGame() takes just the first entry of `pixels` and ignores `version` and
    // `palette`; `info` is written as usual.
    bool damaged = false;
};

// A plain value that describes a whole installation. Tests write it once, change a few fields and
// write it again elsewhere, so the two folders differ in exactly what was changed in between.
// `animations` holds one entry per record, each a list of sequences.
struct GameSpec {
    std::vector<PictureSpec> pictures;
    std::vector<std::vector<demo::SequenceSpec>> animations;
    std::uint8_t paletteShade = 128;
};

// Makes 256 entries of three bytes, 768 in all. Just the third byte depends on `red`, and it
// stands in every entry, so OwnPalette(10) and OwnPalette(99) differ throughout while the length
// stays the same.
std::vector<std::uint8_t> OwnPalette(std::uint8_t red) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 256; ++i) bytes.insert(bytes.end(), {static_cast<std::uint8_t>(i), 0, red});
    return bytes;
}

// Six pictures of different looks, number 5 with its own palette, and two
// animations: record 0 shows pictures 0, 1 and 2, record 1 picture 3.
GameSpec BaseGame() {
    GameSpec game;
    for (int k = 0; k < 6; ++k) {
        PictureSpec p;
        // Picture k is filled with index 16 + k: picture 0 with 16, picture 5 with 21. No two
        // start out looking alike, so a `sameAs` in a result comes from a copy the test made. The
        // values tests paint with (60, 70, 77, 90, 91) lie outside this range and give new looks.
        p.pixels.assign(12, static_cast<std::uint8_t>(16 + k));
        // The last argument is the map number, 100 + k, which is where the 101 in the expected
        // change of picture 1 from 101 to 999 comes from.
        p.info = demo::MakeInfo(k, 4, 3, -2, -3, 100 + k);
        if (k == 5) {
            p.version = 3;
            p.palette = OwnPalette(10);
        }
        game.pictures.push_back(p);
    }
    // The first two arguments of MakeSequence are direction and action, the pair by which a
    // sequence is named in the results. Pictures 4 and 5 appear in no animation, so tests can
    // redraw them without an animation entry turning up as well; a change to the pixels of
    // pictures 0 to 3 brings one.
    game.animations = {{demo::MakeSequence(0, 0, 800, {0, 1}), demo::MakeSequence(1, 0, 800, {2})},
                       {demo::MakeSequence(0, 1, 400, {3, 3})}};
    return game;
}

// Writes the two picture archives, the two animation archives and the global palette under `root`.
// Writing to the same root again replaces the installation, which the test of damaged records
// relies on. Pictures go in by their order in the list, and that position is the index a
// comparison reports.
void WriteGame(const std::filesystem::path& root, const GameSpec& game) {
    demo::PictureArchiveWriter pictures;
    for (const auto& p : game.pictures) {
        // The stream is 0x01 (copy one), the pixel, then 0x35, which is no valid command. Decoding
        // therefore stops at offset 2, the number the damage test looks for in the error text. The
        // pixel is the one byte of the stream a test can vary.
        if (p.damaged) {
            // An invalid command after a good one (that copies the first pixel).
            pictures.Add(p.info, demo::MakeRecordFromStream(1, {0x01, p.pixels.front(), 0x35, 0x00}));
            continue;
        }
        pictures.Add(p.info, demo::MakePictureRecord(p.version, p.pixels, p.palette));
    }
    pictures.Save(root / demo::kSampleArchiveNames[0], root / demo::kSampleArchiveNames[1]);
    demo::AnimationArchiveWriter animations(SequenceHeaderSize(DataSet::Base));
    // Fills the index up to the place where the records of the base edition begin. Without these
    // entries the records added next would sit too low; with them the first one is reported as
    // record 0, the second as record 1, whatever their 500 and 501 are.
    for (std::int32_t i = 0; i < RecordBase(DataSet::Base); ++i) animations.AddIndexOnly(i, 0, 0);
    for (std::size_t k = 0; k < game.animations.size(); ++k)
        animations.Add(500 + static_cast<std::int32_t>(k), game.animations[k]);
    animations.Save(root / demo::kSampleArchiveNames[2], root / demo::kSampleArchiveNames[3]);
    // Every byte of the global palette gets the same shade, so another `paletteShade` changes the
    // colours of each picture that has no palette of its own and leaves the archives as they were.
    demo::WriteFile(root / "BIN" / "PAL" / "only.cgp", std::vector<std::uint8_t>(672, game.paletteShade));
}

// What a command returned and printed. For a comparison 0 means no differences, 1 differences and
// 2 that it could not be made; a snapshot that cannot be written gives 1.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs the compare command inside the test process, with string streams in place of the console. A
// `style` other than "json" or "csv" gives the plain text output, and a non-empty `html` names the
// folder for a report. Two jobs are set so that the threaded paths take part in these tests.
Outcome Compare(const std::filesystem::path& before, const std::filesystem::path& after, const char* style = "",
                const char* where = nullptr, const std::string& html = {}) {
    cli::CompareOptions options;
    options.oldSide = before.string();
    options.newSide = after.string();
    options.json = std::string(style) == "json";
    options.csv = std::string(style) == "csv";
    options.html = html;
    options.jobs = 2;
    // A null `where` means no filter at all. `whereGiven` is kept apart from the text, so an empty
    // filter remains different from none.
    if (where != nullptr) {
        options.where = where;
        options.whereGiven = true;
    }
    std::ostringstream out, err;
    const int status = cli::RunCompare(options, out, err);
    return {status, out.str(), err.str()};
}

// Runs the snapshot command on a game folder; with `pictures` set the file also keeps the pictures
// themselves, not just their fingerprints. Within this namespace the function hides the type of
// the same name, which is why tests write the type as kavelo::Snapshot.
Outcome Snapshot(const std::filesystem::path& game, const std::filesystem::path& file, bool pictures = false) {
    cli::SnapshotOptions options;
    options.gameFolder = game.string();
    options.out = file.string();
    options.pictures = pictures;
    std::ostringstream out, err;
    const int status = cli::RunSnapshot(options, out, err);
    return {status, out.str(), err.str()};
}

// The pictures and animations lists of the one edition, without the counts.
json Differences(const std::string& text) {
    // Throws when the text is not JSON, for instance when the command failed and printed nothing,
    // and that ends the test as a failure.
    json all = json::parse(text);
    // An EXPECT and not an ASSERT, because ASSERT macros cannot be used in a function that returns
    // a value. With no edition in the list the failure is recorded, and the lookups below yield
    // null lists.
    EXPECT_EQ(all["datasets"].size(), 1u) << text;
    json edition = all["datasets"][0];
    return {{"pictures", edition["pictures"]}, {"animations", edition["animations"]}};
}

// Starts from empty lists and replaces those the caller names. Since results are compared for full
// equality, a list that is not named is thereby expected to be empty. In the nested braces two
// levels make an object and a third the list around it: {{{"index", 6}}} is a list of one object.
// Expected({}) passes null, whose loop runs zero times, and so means no difference.
json Expected(json pictures, json animations = json::object()) {
    json p = {{"added", json::array()}, {"removed", json::array()}, {"pixels", json::array()},
              {"palette", json::array()}, {"fields", json::array()}, {"damaged", json::array()}};
    for (auto& [key, value] : pictures.items()) p[key] = value;
    json a = {{"added", json::array()}, {"removed", json::array()}, {"changed", json::array()}};
    for (auto& [key, value] : animations.items()) a[key] = value;
    return {{"pictures", p}, {"animations", a}};
}

// One row of the table the comparison tests run through. `name` serves as a folder name too, so it
// has to be unique and valid as a path; `change` is applied to a fresh BaseGame().
struct ChangeCase {
    const char* name;
    std::function<void(GameSpec&)> change;
    json expected;
};

// Builds the table anew on each call. Two tests use it, one with freshly written old sides and one
// with a stored snapshot of BaseGame(), so an expectation here has to hold for both.
std::vector<ChangeCase> Cases() {
    return {
        {"nothing", [](GameSpec&) {}, Expected({})},
        {"data moved and encoded anew",
         [](GameSpec& g) {
             // Raw instead of run-length coded, and so at other offsets: the
             // same look and fields.
             g.pictures[0].version = 0;
         },
         Expected({})},
        {"added",
         [](GameSpec& g) {
             // The copy takes over the info of picture 4 unchanged, yet the expected index is 6,
             // its position at the end of the list. Its look, all 60, occurs nowhere in the old
             // game, hence no `sameAs`.
             PictureSpec p = g.pictures[4];
             p.pixels.assign(12, 60);
             g.pictures.push_back(p);
         },
         Expected({{"added", {{{"index", 6}}}}})},
        {"removed", [](GameSpec& g) { g.pictures.pop_back(); }, Expected({{"removed", {{{"index", 5}}}}})},
        {"pixels", [](GameSpec& g) { g.pictures[4].pixels[7] = 70; }, Expected({{"pixels", {{{"index", 4}}}}})},
        {"size",
         [](GameSpec& g) {
             // 6 × 2 needs the same 12 pixels as 4 × 3, so the pixel bytes do not change at all. A
             // changed size still counts as changed pixels, with width and height listed as its
             // changes, and not as a mere change of fields.
             g.pictures[4].info.width = 6;
             g.pictures[4].info.height = 2;
         },
         Expected({{"pixels", {{{"index", 4}, {"changes", {{"width", {4, 6}}, {"height", {3, 2}}}}}}}})},
        {"palette only", [](GameSpec& g) { g.pictures[5].palette = OwnPalette(99); },
         Expected({{"palette", {{{"index", 5}}}}})},
        {"one field", [](GameSpec& g) { g.pictures[1].info.mapNumber = 999; },
         Expected({{"fields", {{{"index", 1}, {"changes", {{"mapNumber", {101, 999}}}}}}}})},
        {"moved", [](GameSpec& g) { g.pictures[4].pixels = g.pictures[0].pixels; },
         Expected({{"pixels", {{{"index", 4}, {"sameAs", 0}}}}})},
        {"an animation's frame", [](GameSpec& g) { g.animations[0][1].pictures = {3}; },
         Expected({}, {{"changed", {{{"record", 0}, {"sequences", {{{"direction", 1}, {"action", 0}, {"change", "changed"}}}}}}}})},
        {"a frame shows a moved picture",
         [](GameSpec& g) {
             // The new picture 6 looks like picture 1, and the frame is switched from 1 to 6. What
             // the animation shows is the same, so no animation is expected in the result although
             // the picture number stored in it changed.
             g.pictures.push_back(g.pictures[1]);
             g.animations[0][0].pictures = {0, 6};
         },
         Expected({{"added", {{{"index", 6}, {"sameAs", 1}}}}})},
        {"an animation added", [](GameSpec& g) { g.animations.push_back({demo::MakeSequence(0, 0, 100, {1})}); },
         Expected({}, {{"added", {{{"record", 2}}}}})},
        {"all together",
         [](GameSpec& g) {
             // Each kind of change goes to a picture of its own (1, 4, 5 and the new 6), so none
             // can hide another.
             g.pictures[1].info.mapNumber = 999;
             g.pictures[4].pixels = g.pictures[0].pixels;
             g.pictures[5].palette = OwnPalette(99);
             // Sequences are matched by direction and action. Moving this one from action 1 to 2
             // therefore shows up as one sequence removed and one added, not as one changed.
             g.animations[1][0].action = 2;
             PictureSpec p = g.pictures[2];
             g.pictures.push_back(p);
         },
         Expected({{"added", {{{"index", 6}, {"sameAs", 2}}}},
                   {"pixels", {{{"index", 4}, {"sameAs", 0}}}},
                   {"palette", {{{"index", 5}}}},
                   {"fields", {{{"index", 1}, {"changes", {{"mapNumber", {101, 999}}}}}}}},
                  {{"changed", {{{"record", 1},
                                 {"sequences", {{{"direction", 0}, {"action", 1}, {"change", "removed"}},
                                                {{"direction", 0}, {"action", 2}, {"change", "added"}}}}}}}})},
    };
}

class CompareTest : public ::testing::Test {
protected:
    // Several tests look for English wording, and the language is a setting that outlives a test,
    // so it is set again before each one.
    void SetUp() override { SetLanguage(Language::English); }
    // A new folder for each test, since the framework builds a new fixture object every time;
    // tests may therefore use the same file names.
    test::TempDir dir;
};

// The digests of FIPS 180-4's examples, fed in uneven pieces so that the
// message crosses block boundaries inside one Add, whichever implementation
// the build has.
TEST(Sha256Test, GivesTheStandardDigests) {
    const struct {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // One object takes all messages in turn, so this also checks that FinishFull() leaves it ready
    // for a new message. The 56-byte message is a case of its own: with the padding byte and the
    // 8-byte length it no longer fits one 64-byte block.
    Sha256 hash;
    for (const auto& c : cases) {
        for (std::size_t at = 0; at < c.message.size();) {
            // Pieces of 1, 2, 4, 8, 16, 32 and 64 bytes bring `at` to 127; the next has 1 + 127 %
            // 97 = 31. The piece that begins at 63 is the first to run across a 64-byte boundary.
            // The length is at least 1, so the loop ends; for the empty message it does not run at
            // all.
            const std::size_t piece = std::min<std::size_t>(c.message.size() - at, 1 + at % 97);
            hash.Add(c.message.data() + at, piece);
            at += piece;
        }
        std::string hex;
        for (const std::uint8_t byte : hash.FinishFull()) {
            static const char kDigits[] = "0123456789abcdef";
            // High half first: 0xba gives 'b' (11), then 'a' (10).
            hex += kDigits[byte >> 4];
            hex += kDigits[byte & 15];
        }
        EXPECT_EQ(hex, c.digest) << "message of " << c.message.size() << " bytes";
    }
}

// Record digests and snapshot checks are XXH3 however this processor gets
// them (the AVX2 build where it has AVX2): the same as the portable build's
// at every length the algorithm treats apart, from any alignment, since
// snapshots are written on one machine and compared on another.
TEST(Xxh3Test, GivesThePortableResultsAtEveryLength) {
    // 1048576 + 7 bytes: the longest length tested, 1 MiB, must still fit when it starts at offset
    // 7.
    std::vector<std::uint8_t> bytes(1 << 20 | 7);
    std::uint32_t state = 12345;
    // A fixed generator, so a failure can be repeated on another machine. The arithmetic wraps at
    // 32 bits by definition of the unsigned type; the top byte is taken because the low bits of
    // such a generator repeat after a few steps.
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>((state = state * 1103515245u + 12345u) >> 24);
    std::vector<std::size_t> lengths;
    // XXH3 has separate paths for up to 16, 128 and 240 bytes and for longer input, which it
    // handles in blocks of 1024. Running through every length to 2100 passes each of these limits
    // and the end of the second block.
    for (std::size_t size = 0; size <= 2100; ++size) lengths.push_back(size);
    lengths.insert(lengths.end(), {4095, 4096, 65536 + 3, std::size_t{1} << 20});
    for (const std::size_t size : lengths) {
        for (const std::size_t at : {0, 1, 7}) {
            const std::span<const std::uint8_t> piece(bytes.data() + at, size);
            // The canonical form has a fixed byte order, so comparing bytes gives the same answer
            // on any processor. The expected values come from the copy of the library built into
            // this file by XXH_INLINE_ALL.
            XXH128_canonical_t expected;
            XXH128_canonicalFromHash(&expected, XXH3_128bits(piece.data(), size));
            const Digest digest = Xxh3Digest(piece);
            ASSERT_EQ(std::memcmp(digest.data(), expected.digest, digest.size()), 0) << size << " bytes from " << at;
            ASSERT_EQ(Xxh3Check(piece), XXH3_64bits(piece.data(), size)) << size << " bytes from " << at;
        }
    }
}

// Each case is written to disk once and then compared in four ways, which must all give the same
// list. An ASSERT that fails here ends the whole test, not just the case, as the comparisons after
// it would have no files to work on.
TEST_F(CompareTest, FindsEachKindOfChangeFolderToFolderAndThroughSnapshots) {
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.name);
        const auto before = dir.path() / c.name / "old";
        const auto after = dir.path() / c.name / "new";
        GameSpec game = BaseGame();
        WriteGame(before, game);
        // Applied after the old side is written; the same `game` then becomes the new side.
        c.change(game);
        WriteGame(after, game);
        ASSERT_EQ(Snapshot(before, dir.path() / c.name / "old.snap").status, 0);
        ASSERT_EQ(Snapshot(after, dir.path() / c.name / "new.snap").status, 0);

        // The exit status has to agree with the list: 0 for the cases that expect nothing, such as
        // data merely encoded anew, otherwise 1.
        const bool differs = c.expected != Expected({});
        // Every mixture of folder and snapshot, with the old side first in each pair, because
        // swapping the sides would turn added into removed.
        const std::pair<std::filesystem::path, std::filesystem::path> pairs[] = {
            {before, after},
            {dir.path() / c.name / "old.snap", after},
            {before, dir.path() / c.name / "new.snap"},
            {dir.path() / c.name / "old.snap", dir.path() / c.name / "new.snap"},
        };
        for (const auto& [o, n] : pairs) {
            const Outcome result = Compare(o, n, "json");
            EXPECT_EQ(result.status, differs ? 1 : 0) << o << " " << n << result.err;
            EXPECT_EQ(Differences(result.out), c.expected) << o << " " << n;
        }
    }
}

// Two folders are compared in stretches of pictures on several threads,
// passing over what is alike byte for byte: the differences of stretches
// far apart come out in order and as the fingerprints of a snapshot find them.
// The snapshot (1.5 MB) is read in pieces, and the older pictures are
// searched for moved looks in stretches: each finds the lowest number.
TEST_F(CompareTest, LargeFoldersGiveWhatTheirSnapshotGives) {
    GameSpec game = BaseGame();
    // Pictures 6 to 19999 repeat the looks of pictures 0 to 4 by k % 5, so 1100 looks like 0 and
    // 1399 like 4. Picture 5 with its own palette is not repeated. Thousands of equal looks are
    // what makes the search for the lowest number worth testing.
    for (int k = 6; k < 20000; ++k) {
        PictureSpec p = game.pictures[static_cast<std::size_t>(k % 5)];
        p.info.number = k;
        game.pictures.push_back(p);
    }
    const auto before = dir.path() / "old";
    const auto after = dir.path() / "new";
    WriteGame(before, game);
    // 90 occurs in no older picture, so picture 3 is expected without a `sameAs`.
    game.pictures[3].pixels[0] = 90;
    // Just a field changes here, so picture 700 belongs under `fields` and not under `pixels`.
    game.pictures[700].info.offsetX = 5;
    game.pictures[1100].pixels = game.pictures[2].pixels;  // moved: sameAs 2
    game.pictures[1399].damaged = true;
    game.pictures[17000].pixels = game.pictures[4].pixels;  // older pictures look so at 4, 9, … 19999
    // The old side ends at 19999, so this one becomes index 20000, and it looks like picture 0.
    game.pictures.push_back(game.pictures[0]);
    // Was {3, 3}. Picture 1099 looks like picture 4 (1099 % 5 = 4), so the frame really shows
    // something else. Record 0 shows pictures 0, 1 and 2, which stay untouched, so record 1 is the
    // only one to change.
    game.animations[1][0].pictures = {1099, 3};
    WriteGame(after, game);
    ASSERT_EQ(Snapshot(before, dir.path() / "old.snap").status, 0);

    const Outcome folders = Compare(before, after, "json");
    const Outcome snapshot = Compare(dir.path() / "old.snap", after, "json");
    EXPECT_EQ(folders.status, 1) << folders.err;
    // The two routes are first held against each other as a whole; the checks after this pin down
    // the content, so that both being wrong in the same way does not pass.
    EXPECT_EQ(Differences(folders.out), Differences(snapshot.out));
    const json pictures = Differences(folders.out)["pictures"];
    EXPECT_EQ(pictures["pixels"],
              json({{{"index", 3}}, {{"index", 1100}, {"sameAs", 2}}, {{"index", 17000}, {"sameAs", 4}}}));
    EXPECT_EQ(pictures["fields"][0]["index"], 700);
    EXPECT_EQ(pictures["damaged"][0]["index"], 1399);
    EXPECT_EQ(pictures["added"], json({{{"index", 20000}, {"sameAs", 0}}}));
    EXPECT_EQ(Differences(folders.out)["animations"]["changed"][0]["record"], 1);
}

TEST_F(CompareTest, TextAndCsvNameEveryDifference) {
    GameSpec game = BaseGame();
    WriteGame(dir.path() / "old", game);
    game.pictures[1].info.mapNumber = 999;
    game.pictures[4].pixels = game.pictures[0].pixels;
    // Removes picture 5, the last one; the indices of the others stay as they are.
    game.pictures.pop_back();
    game.animations[0][1].pictures = {3};
    WriteGame(dir.path() / "new", game);

    const Outcome csv = Compare(dir.path() / "old", dir.path() / "new", "csv");
    EXPECT_EQ(csv.status, 1);
    // Rows of different kinds are mixed in the order of the picture index, with the animations
    // after them. For the moved picture the `old` column holds the number of the older picture
    // with that look (0) and `new` its present number (4).
    EXPECT_EQ(csv.out,
              "dataset,kind,index,field,old,new\n"
              "0,fields,1,mapNumber,101,999\n"
              "0,pixels,4,sameAs,0,4\n"
              "0,removed,5,,,\n"
              "0,animation-changed,0,direction 1 action 0,,changed\n");

    const Outcome text = Compare(dir.path() / "old", dir.path() / "new");
    EXPECT_EQ(text.status, 1);
    // Picture 4 counts twice in this line, as changed pixels and as moved: "moved" tells how many
    // have their look from an older picture and is not a kind beside the others.
    EXPECT_NE(text.out.find("pictures: 0 added, 1 removed, 1 pixels changed, 0 palette only, 1 fields only, 0 damaged, 1 moved"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("0 fields 1 mapNumber 101->999\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("0 animation changed 0 1/0 changed\n"), std::string::npos) << text.out;
}

TEST_F(CompareTest, DamagedRecordsOnEitherSideAreListedWithTheirError) {
    GameSpec game = BaseGame();
    GameSpec damaged = game;
    damaged.pictures[3].damaged = true;
    WriteGame(dir.path() / "good", game);
    WriteGame(dir.path() / "bad", damaged);
    ASSERT_EQ(Snapshot(dir.path() / "bad", dir.path() / "bad.snap").status, 0);
    // The third value is the key under which the error must stand: newError when the damaged
    // record is on the new side, oldError when it is on the old one. The last row takes the
    // damaged side from a snapshot, which therefore has to carry the error as well.
    for (const auto& [o, n, side] : {std::tuple{"good", "bad", "newError"}, std::tuple{"bad", "good", "oldError"},
                                     std::tuple{"bad.snap", "good", "oldError"}}) {
        SCOPED_TRACE(std::string(o) + " " + n);
        const Outcome result = Compare(dir.path() / o, dir.path() / n, "json");
        EXPECT_EQ(result.status, 1);
        const json d = Differences(result.out);
        ASSERT_EQ(d["pictures"]["damaged"].size(), 1u) << result.out;
        EXPECT_EQ(d["pictures"]["damaged"][0]["index"], 3);
        EXPECT_EQ(d["pictures"]["damaged"][0][side], "Decoding error: offset [2]");
        // The animation showing it changed with it.
        EXPECT_EQ(d["animations"]["changed"].size(), 1u);
    }
    // The same damage on both sides is no difference, also between two
    // folders whose global palettes differ (every record is then fingerprinted).
    EXPECT_EQ(Compare(dir.path() / "bad", dir.path() / "bad.snap").status, 0);
    EXPECT_EQ(Compare(dir.path() / "bad.snap", dir.path() / "bad").status, 0);
    damaged.paletteShade = 7;
    WriteGame(dir.path() / "bad-dusk", damaged);
    json d = Differences(Compare(dir.path() / "bad", dir.path() / "bad-dusk", "json").out);
    EXPECT_TRUE(d["pictures"]["damaged"].empty()) << d;
    // Of six pictures, number 3 is damaged and number 5 has its own palette; the remaining four
    // (0, 1, 2 and 4) take on the new global colours.
    EXPECT_EQ(d["pictures"]["palette"].size(), 4u);
    // Other damage in the same place is a difference.
    damaged.pictures[3].pixels.front() = 77;
    // The changed pixel is part of the damaged stream, now 0x01, 77, 0x35, 0x00 instead of 0x01,
    // 19, 0x35, 0x00. Decoding still stops at offset 2, so the error alone could not tell the two
    // records apart.
    WriteGame(dir.path() / "bad-dusk", damaged);
    d = Differences(Compare(dir.path() / "bad", dir.path() / "bad-dusk", "json").out);
    ASSERT_EQ(d["pictures"]["damaged"].size(), 1u) << d;
    EXPECT_EQ(d["pictures"]["damaged"][0]["index"], 3);
}

TEST_F(CompareTest, ChangedGlobalPaletteChangesThePicturesWithoutTheirOwn) {
    GameSpec game = BaseGame();
    WriteGame(dir.path() / "old", game);
    game.paletteShade = 7;
    WriteGame(dir.path() / "new", game);
    const json d = Differences(Compare(dir.path() / "old", dir.path() / "new", "json").out);
    // Pictures 0 to 4; picture 5 brings its own palette and looks as before.
    EXPECT_EQ(d["pictures"]["palette"].size(), 5u);
    // Both animations show pictures that are now listed under `palette`. A change of colours alone
    // is thus not passed on to the animations, unlike changed pixels or damage.
    EXPECT_TRUE(d["animations"]["changed"].empty());
}

TEST_F(CompareTest, WhereRestrictsTheComparisonAndKnowsTheStatus) {
    GameSpec game = BaseGame();
    WriteGame(dir.path() / "old", game);
    game.pictures[1].info.mapNumber = 999;
    game.pictures[4].pixels[0] = 90;
    WriteGame(dir.path() / "new", game);
    const struct {
        const char* where;
        json pictures;
        int status;
    } cases[] = {
        {"status=pixels", {{"pixels", {{{"index", 4}}}}}, 1},
        {"status>=palette", {{"pixels", {{{"index", 4}}}}}, 1},
        {"mapNumber=999", {{"fields", {{{"index", 1}, {"changes", {{"mapNumber", {101, 999}}}}}}}}, 1},
        {"index=2..3", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const Outcome result = Compare(dir.path() / "old", dir.path() / "new", "json", c.where);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(Differences(result.out)["pictures"], Expected(c.pictures)["pictures"]);
    }
    const Outcome wrong = Compare(dir.path() / "old", dir.path() / "new", "", "status=redrawn");
    // A filter that cannot be understood gives 2, so a script can tell it from "differences
    // found".
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("unknown status 'redrawn' (statuses: same, fields, palette, pixels, added, damaged, removed)"),
              std::string::npos)
        << wrong.err;
}

TEST_F(CompareTest, ExportPicturesAgainstAnOlderSideWritesJustTheChangedPictures) {
    GameSpec game = BaseGame();
    WriteGame(dir.path() / "old", game);
    ASSERT_EQ(Snapshot(dir.path() / "old", dir.path() / "old.snap").status, 0);
    game.pictures[1].info.mapNumber = 999;
    game.pictures[4].pixels[0] = 90;
    game.pictures.push_back(game.pictures[0]);
    WriteGame(dir.path() / "new", game);

    cli::ExportPicturesOptions options;
    options.gameFolder = (dir.path() / "new").string();
    options.count = "all";
    options.out = (dir.path() / "out").string();
    // Picture 1 differs in a field only and has to stay out; picture 4 (redrawn) and picture 6
    // (added) pass.
    options.where = "status=pixels or status=added";
    options.whereGiven = true;
    options.jobs = 1;
    std::ostringstream out, err;
    options.against = (dir.path() / "old.snap").string();
    EXPECT_EQ(cli::RunExportPictures(options, out, err, false), 0) << err.str();
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "out")) files.push_back(entry.path().filename().string());
    // The order in which a folder is listed is not specified, so the names are sorted before they
    // are compared.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"KV0000004.bmp", "KV0000006.bmp"}));

    // Without another side the field is a mistake that says what it needs.
    options.against.clear();
    std::ostringstream out2, err2;
    EXPECT_EQ(cli::RunExportPictures(options, out2, err2, false), 2);
    EXPECT_NE(err2.str().find("the field 'status' needs another installation to compare with (export-pictures --against"),
              std::string::npos)
        << err2.str();
}

// The snapshot of BaseGame() as the first snapshot format wrote it (record
// digests SHA-256, not XXH3), kept as users keep their snapshots.
std::vector<std::uint8_t> FirstFormatSnapshot() {
    // Fixed test data that has to stay exactly as it is. The snapshot command now writes XXH3
    // digests, so running it again would not bring these bytes back. They describe BaseGame(), so
    // changing that function would break the test that reads them.
    const char* hex =
    "4b56534e41500d0a010000005008000000000000006f6e6c792e63677045480200000000000000015d2c449c6ca13d70"
    "20bc6cbeb9aa1fcc06000000000000000000000012000000fefffffffdffffff04000000030000000000000000000000"
    "64000000010100000000e65d145a8eb5e1f1b40ba4a85e9bd10571c77945f0f047a387e60bde960b0402010000001200"
    "000012000000fefffffffdffffff04000000030000000000000000000000650000000101000000009f3da9964dae55fe"
    "fc1646aeee0143d46491a6d6ae13a5519bdfabc1de0c70a3020000002400000012000000fefffffffdffffff04000000"
    "030000000000000000000000660000000101000000002f1d4c7e1ae3ffbcd14045899c9bd9667d9e2b629d6d7cb2db9d"
    "f379f5628649030000003600000012000000fefffffffdffffff04000000030000000000000000000000670000000101"
    "000000009e06423062fea6407a366b2d2e8b0b50e62c03d330c6dbdf94c2b79294b2aed6040000004800000012000000"
    "fefffffffdffffff0400000003000000000000000000000068000000010100000000ad8b4e0b7b6ecb30609d7c2e87ec"
    "2cb9853fd3d276b51da5e001574182a78556050000005a00000017030000fefffffffdffffff04000000030000000000"
    "00000000000069000000030300030000633c3952efb65319cc60aec5ba14a011019c441cb52cb6a84270548c922dc316"
    "5915879df3e187a5192847bd4d1e176002000000f401000000020000000000988d522e90e53c27ddecd7aa36316b0701"
    "000000a553e3ace557aed0a908c56d7559c5a1f5010000000100000001005e64f225392f66baa1bc3d33baafa2e05a04"
    "00000000000000cc5780a2";
    std::vector<std::uint8_t> bytes;
    // Takes two digits at a time. `at[0]` is tested first, so `at[1]` is never read beyond the
    // terminating zero.
    for (const char* at = hex; at[0] != 0 && at[1] != 0; at += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(at, 2), nullptr, 16)));
    return bytes;
}

TEST_F(CompareTest, SnapshotsOfTheFirstFormatAreStillCompared) {
    const auto old = dir.path() / "old-first-format.snap";
    demo::WriteFile(old, FirstFormatSnapshot());
    const kavelo::Snapshot first = ReadSnapshot(old);
    // The snapshot itself says which digest its records carry; a comparison needs this to know how
    // to treat the other side.
    EXPECT_EQ(first.editions[0].recordHash, RecordHash::Sha256);
    EXPECT_EQ(first.editions[0].pictures.size(), 6u);
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.name);
        GameSpec game = BaseGame();
        c.change(game);
        const auto after = dir.path() / c.name / "new";
        WriteGame(after, game);
        ASSERT_EQ(Snapshot(after, dir.path() / c.name / "new.snap").status, 0);
        // Confirms that the pairs below really mix the two kinds of digest. A SHA-256 and an XXH3
        // digest of one record cannot be matched with each other, yet the case "nothing" still has
        // to come out with status 0.
        EXPECT_EQ(ReadSnapshot(dir.path() / c.name / "new.snap").editions[0].recordHash, RecordHash::Xxh3);
        for (const auto& n : {after, dir.path() / c.name / "new.snap"}) {
            const Outcome result = Compare(old, n, "json");
            EXPECT_EQ(result.status, c.expected != Expected({}) ? 1 : 0) << n << result.err;
            EXPECT_EQ(Differences(result.out), c.expected) << n;
        }
    }
}

TEST_F(CompareTest, DamagedOrTruncatedSnapshotsAreRejected) {
    WriteGame(dir.path() / "game", BaseGame());
    ASSERT_EQ(Snapshot(dir.path() / "game", dir.path() / "good.snap").status, 0);
    const std::vector<std::uint8_t> good = test::ReadBytes(dir.path() / "good.snap");
    ASSERT_NO_THROW(DecodeSnapshot(good, "good.snap"));

    // Keeps the first n bytes; n must not exceed the size of the good file.
    auto cut = [&](std::size_t n) { return std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)); };
    // Turns over a single bit, the smallest damage a check can be asked to notice. At offset 0 it
    // hits the magic, so the file is no longer taken for a snapshot at all, while in the middle it
    // is reported as damage.
    auto flipped = [&](std::size_t at) {
        auto bytes = good;
        bytes[at] ^= 0x40;
        return bytes;
    };
    auto newer = good;
    // The version follows the 8 bytes of magic. Nothing else in the file is adjusted, and still
    // the newer version has to be reported and not damage, so the reader must look at the version
    // before it checks the content.
    newer[8] = static_cast<std::uint8_t>(kSnapshotVersion + 1);
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        CompareMessage code;
    } cases[] = {
        {"magic only", cut(8), CompareMessage::SnapshotTruncated},
        {"cut in the first section", cut(20), CompareMessage::SnapshotTruncated},
        {"cut in the middle", cut(good.size() / 2), CompareMessage::SnapshotTruncated},
        {"cut before the end", cut(good.size() - 1), CompareMessage::SnapshotTruncated},
        {"a picture's digest changed", flipped(good.size() / 2), CompareMessage::SnapshotDamaged},
        {"newer format", newer, CompareMessage::SnapshotNewerVersion},
        {"not a snapshot", flipped(0), CompareMessage::SnapshotNotASnapshot},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reaching ADD_FAILURE means that nothing was thrown. The code is compared and not the
        // text, so the wording may change without breaking this.
        try {
            DecodeSnapshot(c.bytes, "s.snap");
            ADD_FAILURE() << "accepted";
        } catch (const CompareError& error) {
            EXPECT_EQ(error.code(), c.code) << error.what();
        }
        // Read from a file on several threads, checked beside the reading
        // of its sections, it is refused alike.
        test::WriteText(dir.path() / "s.snap", std::string(c.bytes.begin(), c.bytes.end()));
        try {
            ReadSnapshotFile(dir.path() / "s.snap", 4);
            ADD_FAILURE() << "accepted from the file";
        } catch (const CompareError& error) {
            EXPECT_EQ(error.code(), c.code) << error.what();
        }
    }

    // The kept pictures hold together with their edition, or the file is
    // damaged, however well sealed.
    ASSERT_EQ(Snapshot(dir.path() / "game", dir.path() / "kept.snap", true).status, 0);
    const kavelo::Snapshot kept = ReadSnapshot(dir.path() / "kept.snap");
    ASSERT_TRUE(kept.pictures[0].kept);
    // One entry per picture, saying which kept record belongs to it; the cases below break this
    // rule.
    ASSERT_EQ(kept.pictures[0].recordOf.size(), 6u);
    EXPECT_EQ(ReadSnapshot(dir.path() / "good.snap").pictures[0].kept, false);
    // Each change is made to the decoded snapshot, which is then encoded again, so the checks over
    // the bytes fit and only the content contradicts itself. Record 99 does not exist among the
    // records of six pictures, and five or seven entries do not match an edition of six. The last
    // case gives pictures to a slot whose edition the snapshot does not have.
    const struct {
        const char* name;
        std::function<void(kavelo::Snapshot&)> spoil;
    } spoiled[] = {
        {"a record past the last", [](kavelo::Snapshot& s) { s.pictures[0].recordOf[2] = 99; }},
        {"a picture too few", [](kavelo::Snapshot& s) { s.pictures[0].recordOf.pop_back(); }},
        {"a picture too many", [](kavelo::Snapshot& s) { s.pictures[0].recordOf.push_back(0); }},
        {"another edition's pictures", [](kavelo::Snapshot& s) { s.pictures[1] = s.pictures[0]; }},
    };
    for (const auto& c : spoiled) {
        SCOPED_TRACE(c.name);
        // A new copy for each case, so that one spoiled part does not carry over into the next.
        kavelo::Snapshot snapshot = kept;
        c.spoil(snapshot);
        try {
            DecodeSnapshot(EncodeSnapshot(snapshot), "s.snap");
            ADD_FAILURE() << "accepted";
        } catch (const CompareError& error) {
            EXPECT_EQ(error.code(), CompareMessage::SnapshotDamaged) << error.what();
        }
    }
    // Neither a snapshot nor a game folder, or a folder without archives.
    test::WriteText(dir.path() / "notes.txt", "not a snapshot");
    std::filesystem::create_directories(dir.path() / "empty");
    // A text file, a folder without archives and a path that does not exist: each ends with status
    // 2 and a message, never with a comparison against an empty side.
    for (const char* side : {"notes.txt", "empty", "missing"}) {
        const Outcome wrong = Compare(dir.path() / side, dir.path() / "game");
        EXPECT_EQ(wrong.status, 2) << side;
        EXPECT_FALSE(wrong.err.empty()) << side;
    }
    // On the command line: status 2 and the reason.
    test::WriteText(dir.path() / "cut.snap", std::string(good.begin(), good.begin() + 100));
    const Outcome result = Compare(dir.path() / "cut.snap", dir.path() / "game");
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("is cut short"), std::string::npos) << result.err;
}

// A comparison reads a snapshot's pictures where they lie in the file: what
// it reads of each (a damaged one, one with its own palette, the others)
// is what the folder's fingerprint of the picture, written there, holds.
TEST_F(CompareTest, SnapshotReadWhereItLiesAgreesWithItsFingerprints) {
    GameSpec game = BaseGame();
    game.pictures[3].damaged = true;
    WriteGame(dir.path() / "game", game);
    ASSERT_EQ(Snapshot(dir.path() / "game", dir.path() / "s.snap").status, 0);
    const auto folder = ComparisonSide::Open(dir.path() / "game");
    const EditionFingerprints& written = folder->Fingerprints(DataSet::Base, 1);
    // `edition` below is a reference into this object, so the file has to stay alive as long as
    // the edition is used.
    const SnapshotFile file = ReadSnapshotFile(dir.path() / "s.snap");
    const SnapshotEdition& edition = file.editions[0];
    ASSERT_EQ(edition.size(), 6u);
    for (std::size_t n = 0; n < edition.size(); ++n) {
        SCOPED_TRACE(n);
        const PictureFingerprint& whole = written.pictures[n];
        const PictureFingerprint made = edition.Picture(n);
        EXPECT_EQ(made.error, whole.error);
        EXPECT_EQ(made.version, whole.version);
        EXPECT_EQ(made.paletteLength, whole.paletteLength);
        EXPECT_EQ(made.headerRead, whole.headerRead);
        const PictureInfo info = edition.Info(n);
        // Compares the info byte by byte over the size of an index record, which covers every
        // stored field without naming them.
        EXPECT_EQ(std::memcmp(&info, &whole.info, kIndexRecordSize), 0);
        EXPECT_EQ(edition.Readable(n), whole.Readable());
        EXPECT_EQ(edition.OwnPalette(n), whole.ownPalette);
        EXPECT_EQ(edition.Record(n), whole.record);
        Digest pixels{}, palette{};
        // Look() returns whether the picture has a look at all. For the damaged picture 3 it must
        // return false, and the two digests are then left unchecked.
        EXPECT_EQ(edition.Look(n, pixels, palette), whole.Readable());
        if (whole.Readable()) {
            EXPECT_EQ(pixels, whole.pixels);
            EXPECT_EQ(palette, whole.palette);
        }
    }
    // Makes sure that the three sorts of picture were really among those compared: 3 damaged, 5
    // with its own palette, 0 with the global one. The loop alone would also pass if both readers
    // missed the difference.
    EXPECT_FALSE(edition.Readable(3));
    EXPECT_TRUE(edition.OwnPalette(5));
    EXPECT_NE(edition.Picture(5).palette, edition.globalPalette);
    EXPECT_EQ(edition.Picture(0).palette, edition.globalPalette);
}

// The room a snapshot is read into is used again for the next one once the
// first is let go, never while it is held; read on several threads, a
// snapshot is what it is on one.
TEST_F(CompareTest, SnapshotsReadOneAfterAnotherKeepTheirOwnBytes) {
    GameSpec game = BaseGame();
    WriteGame(dir.path() / "a", game);
    // The two games differ in content and in length (six pictures against five), and b also keeps
    // its pictures. Bytes of one that turned up in the other would therefore show.
    game.pictures[2].pixels[0] = 77;
    game.pictures.pop_back();
    WriteGame(dir.path() / "b", game);
    ASSERT_EQ(Snapshot(dir.path() / "a", dir.path() / "a.snap").status, 0);
    ASSERT_EQ(Snapshot(dir.path() / "b", dir.path() / "b.snap", true).status, 0);
    // An edition's fingerprints as bytes, to be compared whole.
    auto encoded = [](const EditionFingerprints& edition) {
        // A snapshot with just this edition in it; encoding gives one run of bytes, so a single
        // comparison covers all of its fingerprints.
        kavelo::Snapshot one;
        one.editions = {edition};
        return EncodeSnapshot(one);
    };
    auto prints = [&](const SnapshotFile& file) { return encoded(file.editions[0].Fingerprints()); };
    // The expected values come from ReadSnapshot(), the other way of reading, and are made before
    // any SnapshotFile is open.
    const auto expectedA = encoded(ReadSnapshot(dir.path() / "a.snap").editions[0]);
    const auto expectedB = encoded(ReadSnapshot(dir.path() / "b.snap").editions[0]);
    {
        const SnapshotFile a = ReadSnapshotFile(dir.path() / "a.snap", 4);
        const SnapshotFile b = ReadSnapshotFile(dir.path() / "b.snap", 4);
        EXPECT_EQ(prints(a), expectedA);
        EXPECT_EQ(prints(b), expectedB);
    }
    for (int round = 0; round < 2; ++round) {
        // b takes the room let go before, a another one while b holds it.
        const SnapshotFile b = ReadSnapshotFile(dir.path() / "b.snap");
        const SnapshotFile a = ReadSnapshotFile(dir.path() / "a.snap");
        EXPECT_EQ(prints(a), expectedA);
        EXPECT_EQ(prints(b), expectedB);
        PictureImage image;
        Palette palette;
        // Picture 2 starts with 77 in b and with 18 in a, so this shows that reading a did not
        // overwrite the bytes b still holds. The kept picture is read through its edition, hence
        // the two arguments.
        ASSERT_TRUE(ReadKeptPicture(b.pictures[0], b.editions[0], 2, image, palette));
        EXPECT_EQ(image.pixels.front(), 77);
    }
}

// Work handed out by RunTasks: every task runs once, on one thread or many,
// from two callers at once and from inside a task; once stop is set no
// thread takes another.
TEST(RunTasksTest, RunsEveryTaskOnceFromEveryCaller) {
    // Covers fewer threads than tasks, more threads than tasks, and no tasks at all, where the
    // call simply has to return.
    for (const int jobs : {1, 2, 5, 16}) {
        for (const std::size_t tasks : {0u, 1u, 3u, 100u}) {
            std::vector<std::atomic<int>> runs(tasks);
            // What is handed to RunTasks is a maker: it returns the function that is then called
            // with the task numbers. The null pointer means that there is no stop flag.
            RunTasks(jobs, tasks, nullptr, [&] { return [&](std::size_t task) { ++runs[task]; }; });
            for (std::size_t t = 0; t < tasks; ++t) EXPECT_EQ(runs[t].load(), 1) << jobs << " jobs, task " << t;
        }
    }
    // 40 × 25 gives 1000 counters. Task `inner` of task `outer` counts at outer * 25 + inner, for
    // example 2 and 3 at 53, so each pair has its own place and a task run twice or left out shows
    // up there.
    constexpr std::size_t kOuter = 40, kInner = 25;
    auto nested = [&](std::vector<std::atomic<int>>& runs) {
        RunTasks(4, kOuter, nullptr, [&] {
            return [&](std::size_t outer) {
                // Called while the outer tasks occupy the threads. It has to finish even if no
                // other thread is free, or the outer call would wait forever.
                RunTasks(4, kInner, nullptr,
                         [&] { return [&](std::size_t inner) { ++runs[outer * kInner + inner]; }; });
            };
        });
    };
    std::vector<std::atomic<int>> first(kOuter * kInner), second(kOuter * kInner);
    // The second caller works at the same time on counters of its own. It is joined before they
    // are read, so all its counts are in by then.
    std::thread other([&] { nested(second); });
    nested(first);
    other.join();
    for (std::size_t k = 0; k < first.size(); ++k) {
        EXPECT_EQ(first[k].load(), 1) << k;
        EXPECT_EQ(second[k].load(), 1) << k;
    }
    std::atomic<bool> stop{false};
    std::atomic<int> ran{0};
    // One job, because with several a second task could already be under way when the first sets
    // the flag, and the count would depend on timing. Here the first of 50 tasks sets it, so
    // exactly one runs.
    RunTasks(1, 50, &stop, [&] {
        return [&](std::size_t) {
            ++ran;
            stop = true;
        };
    });
    EXPECT_EQ(ran.load(), 1);
}

TEST_F(CompareTest, SnapshotGoesIntoAFolderItMakesOrSaysWhyItCannot) {
    WriteGame(dir.path() / "game", BaseGame());
    // Neither "new" nor "deeper" exists yet, so the command has to make two levels of folders.
    const Outcome made = Snapshot(dir.path() / "game", dir.path() / "new" / "deeper" / "s.snap");
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_NO_THROW(ReadSnapshot(dir.path() / "new" / "deeper" / "s.snap"));

    // A file where the folder should be: refused before any work, with the
    // system's reason, and nothing left behind.
    test::WriteText(dir.path() / "file.txt", "x");
    const Outcome refused = Snapshot(dir.path() / "game", dir.path() / "file.txt" / "s.snap");
    EXPECT_EQ(refused.status, 1);
    const std::string told = "Writing the snapshot " + (dir.path() / "file.txt" / "s.snap").string() + " failed: ";
    ASSERT_NE(refused.err.find(told), std::string::npos) << refused.err;
    // After the known prefix more than one character must follow. A bare line break would make
    // both sides equal and fail the check, so this demands some text as the reason without fixing
    // its wording, which differs between systems.
    EXPECT_GT(refused.err.size(), refused.err.find(told) + told.size() + 1) << "no reason: " << refused.err;
    EXPECT_EQ(test::ReadBytes(dir.path() / "file.txt"), (std::vector<std::uint8_t>{'x'}));

    // A folder without any edition's pictures gives no snapshot.
    std::filesystem::create_directories(dir.path() / "empty");
    const Outcome empty = Snapshot(dir.path() / "empty", dir.path() / "empty.snap");
    EXPECT_EQ(empty.status, 1);
    EXPECT_NE(empty.err.find("is neither a game folder nor a snapshot file"), std::string::npos) << empty.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "empty.snap"));
}

// Mistakes that show before any comparison, each naming what is wrong.
TEST_F(CompareTest, ReportFolderAndMissingEditionAreToldBeforeComparing) {
    demo::WriteSampleGame(dir.path() / "game");
    test::WriteText(dir.path() / "file.txt", "x");
    // Both sides are the same folder, so a comparison would end with 0; the 2 can only come from
    // the report folder that cannot be made.
    const Outcome blocked =
        Compare(dir.path() / "game", dir.path() / "game", "", nullptr, (dir.path() / "file.txt" / "report").string());
    EXPECT_EQ(blocked.status, 2);
    EXPECT_EQ(blocked.out, "") << "nothing compared";
    const std::string told =
        "Writing the report file " + Utf8FromPath(dir.path() / "file.txt" / "report" / "img") + " failed: ";
    EXPECT_NE(blocked.err.find(told), std::string::npos) << blocked.err;

    // A snapshot of edition 0 alone, asked for edition 1: the snapshot lacks it.
    cli::SnapshotOptions snapshot;
    snapshot.gameFolder = (dir.path() / "game").string();
    snapshot.dataset = 0;
    snapshot.out = (dir.path() / "base.snap").string();
    std::ostringstream ignored;
    ASSERT_EQ(cli::RunSnapshot(snapshot, ignored, ignored), 0);
    // The message has to name the snapshot whichever side it is on, and not simply the old or the
    // new one.
    for (const bool snapshotFirst : {true, false}) {
        cli::CompareOptions options;
        options.oldSide = snapshotFirst ? snapshot.out : snapshot.gameFolder;
        options.newSide = snapshotFirst ? snapshot.gameFolder : snapshot.out;
        options.dataset = 1;
        std::ostringstream out, err;
        EXPECT_EQ(cli::RunCompare(options, out, err), 2);
        EXPECT_EQ(err.str(), "kavelo-cli: Edition 1 is not in " + snapshot.out + "\n");
    }
}

TEST_F(CompareTest, HtmlReportShowsOldNewAndTheDifference) {
    GameSpec game = BaseGame();
    WriteGame(dir.path() / "old", game);
    ASSERT_EQ(Snapshot(dir.path() / "old", dir.path() / "old.snap").status, 0);
    // The same old game in a second snapshot, this one with its pictures; the two show below what
    // a report can draw from each.
    ASSERT_EQ(Snapshot(dir.path() / "old", dir.path() / "kept.snap", true).status, 0);
    game.pictures[4].pixels[0] = 90;
    game.pictures[5].pixels[1] = 91;  // the one with its own palette
    game.pictures.push_back(game.pictures[0]);
    WriteGame(dir.path() / "new", game);

    const auto report = dir.path() / "report";
    EXPECT_EQ(Compare(dir.path() / "old", dir.path() / "new", "", nullptr, report.string()).status, 1);
    // File names carry the edition and the picture index. Picture 6 was added, so just its new
    // image is looked for.
    for (const char* file : {"index.html", "page-0-1.html", "img/e0-4-old.png", "img/e0-4-new.png", "img/e0-4-diff.png",
                             "img/e0-6-new.png"})
        EXPECT_TRUE(std::filesystem::exists(report / file)) << file;
    const std::vector<std::uint8_t> bytes = test::ReadBytes(report / "page-0-1.html");
    const std::string page(bytes.begin(), bytes.end());
    EXPECT_NE(page.find("loading=\"lazy\""), std::string::npos);
    // Pictures 4 and 5 each had one pixel repainted, so the 1 fits the count within an entry and
    // not the number of changed pictures, which is 2.
    EXPECT_NE(page.find("1 pixels changed"), std::string::npos);

    // In the language of the run, the summary's heads and every entry.
    const Language before = CurrentLanguage();
    SetLanguage(Language::TraditionalChinese);
    const auto translated = dir.path() / "report-zh";
    const int status = Compare(dir.path() / "old", dir.path() / "new", "", nullptr, translated.string()).status;
    // Put back right after the run and before any check, as the setting is shared by the whole
    // process.
    SetLanguage(before);
    EXPECT_EQ(status, 1);
    const std::vector<std::uint8_t> indexBytes = test::ReadBytes(translated / "index.html");
    const std::string index(indexBytes.begin(), indexBytes.end());
    for (const char* head : {"<th>新增</th>", "<th>像素改變</th>", "<th>移動</th>"})
        EXPECT_NE(index.find(head), std::string::npos) << head;
    // The translated heads have to replace the English ones and not stand beside them.
    EXPECT_EQ(index.find("<th>added</th>"), std::string::npos);
    const std::vector<std::uint8_t> entryBytes = test::ReadBytes(translated / "page-0-1.html");
    EXPECT_NE(std::string(entryBytes.begin(), entryBytes.end()).find("<b>4</b> 像素改變"), std::string::npos);

    // Against a snapshot there is no old picture to show.
    const auto second = dir.path() / "report2";
    EXPECT_EQ(Compare(dir.path() / "old.snap", dir.path() / "new", "", nullptr, second.string()).status, 1);
    EXPECT_TRUE(std::filesystem::exists(second / "img/e0-4-new.png"));
    EXPECT_FALSE(std::filesystem::exists(second / "img/e0-4-old.png"));

    // A snapshot that kept its pictures gives the report two folders give.
    const auto kept = dir.path() / "report3";
    EXPECT_EQ(Compare(dir.path() / "kept.snap", dir.path() / "new", "", nullptr, kept.string()).status, 1);
    for (const char* image : {"e0-4-old.png", "e0-4-diff.png", "e0-5-old.png", "e0-5-diff.png"}) {
        SCOPED_TRACE(image);
        ASSERT_TRUE(std::filesystem::exists(kept / "img" / image));
        // Equal to the last byte of the PNG. Picture 5 is included because its colours come from
        // its own palette, so the snapshot has to have kept that along with the pixels.
        EXPECT_EQ(test::ReadBytes(kept / "img" / image), test::ReadBytes(report / "img" / image));
    }
}

TEST(DifferenceMapTest, MarksChangedPixelsAndTheAreaOnlyOneCovers) {
    PictureImage before, after;
    before.info.width = 2;
    before.info.height = 2;
    // Index 0 is transparent. The 0 at the end lies where `after` also has a 0, and this is the
    // pair that must not be marked.
    before.pixels = {1, 2, 3, 0};
    after.info.width = 3;
    after.info.height = 2;
    after.pixels = {1, 9, 0, 3, 0, 0};
    const DifferenceMap map = MakeDifferenceMap(before, Palette(256, 0x808080), after);
    EXPECT_EQ(map.width, 3);
    EXPECT_EQ(map.height, 2);
    // Laid top-left on top-left: before's bottom row is row 0 of 2, after's
    // the same; 2 → 9 and the column only after covers are marked, the
    // transparent pixel both leave at 0 stays transparent.
    EXPECT_EQ(map.changed, 3u);
    EXPECT_EQ(map.pixels[1], 255);
    EXPECT_EQ(map.pixels[2], 255);
    EXPECT_EQ(map.pixels[4], 0);
    EXPECT_EQ(map.pixels[5], 255);
}

}  // namespace
}  // namespace kavelo

namespace kavelo {
namespace {

TEST(Sha256Test, MatchesThePublishedExamples) {
    const struct {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    Sha256 hash;  // one object, message after message
    for (const auto& c : cases) {
        // The whole message goes in with one call, unlike the uneven pieces above. A million bytes
        // are exactly 15625 blocks of 64, so the padding falls into a block of its own.
        hash.Add(c.message.data(), c.message.size());
        std::string hex;
        for (const std::uint8_t byte : hash.FinishFull()) {
            const char digits[] = "0123456789abcdef";
            hex += digits[byte >> 4];
            hex += digits[byte & 15];
        }
        EXPECT_EQ(hex, c.digest) << c.message.size();
    }
}

}  // namespace
}  // namespace kavelo
