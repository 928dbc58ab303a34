// kavelo-cli list against the readers, and --where on the exports against
// unfiltered exports of the same items.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "animation.h"
#include "catalogue.h"
#include "export_command.h"
#include "language.h"
#include "list_command.h"
#include "picture_decoder.h"
#include "picture_reader.h"
#include "picture_writer.h"
#include "sample_game.h"
#include "test_support.h"

namespace kavelo {
namespace {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Any style other than csv or json gives the table. A null where leaves the filter out, while an
// empty string still counts as a filter that was given; MistakesAndClosedEditions relies on the
// difference.
Outcome List(const std::string& folder, int dataset, const char* style = "", const char* where = nullptr) {
    cli::ListOptions options;
    options.gameFolder = folder;
    options.dataset = dataset;
    options.csv = std::string(style) == "csv";
    options.json = std::string(style) == "json";
    if (where != nullptr) {
        options.where = where;
        options.whereGiven = true;
    }
    std::ostringstream out, err;
    const int status = cli::RunList(options, out, err);
    return {status, out.str(), err.str()};
}

// A separator at the very end adds no empty part: "a,b," gives two parts, and a text ending in a
// newline gives no extra line.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

std::map<std::string, std::vector<std::uint8_t>> Files(const std::filesystem::path& folder) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = test::ReadBytes(entry.path());
    return files;
}

// The sample installation, its base edition's index extended by records
// whose data headers cannot be read in the other ways: a record shorter
// than any header, a version-3 record cut inside its long header, and one
// longer than the reader accepts.
class ListOnSample : public ::testing::Test {
protected:
    void SetUp() override {
        demo::SampleOptions options;
        options.scale = 2;
        demo::WriteSampleGame(game.path(), options);
        const auto index = game.path() / demo::kSampleArchiveNames[0];
        std::vector<std::uint8_t> bytes = test::ReadBytes(index);
        // The new records are copies of the first one, so their size, offsets and map fields are
        // ordinary and just the data they point to is at fault.
        PictureInfo first;
        std::memcpy(&first, bytes.data(), sizeof first);
        auto append = [&](std::uint32_t offset, std::uint32_t length) {
            PictureInfo info = first;
            // The number is 7000 plus the record's own index, taken before the record is added:
            // with 26 records present the first new one is 7026.
            info.number = 7000 + static_cast<std::int32_t>(bytes.size() / kIndexRecordSize);
            info.dataOffset = offset;
            info.dataLength = length;
            const auto* raw = reinterpret_cast<const std::uint8_t*>(&info);
            bytes.insert(bytes.end(), raw, raw + sizeof info);
        };
        append(first.dataOffset, 10);
        // V3's house has a version-2 record; Base has none, so point into
        // a V3-like header written at the end of the base data file.
        const auto dataPath = game.path() / demo::kSampleArchiveNames[1];
        std::vector<std::uint8_t> data = test::ReadBytes(dataPath);
        // The new data will start at the present end of the file, so the offset is taken before
        // the insertion.
        const auto longHeader = static_cast<std::uint32_t>(data.size());
        const std::vector<std::uint8_t> record = demo::MakeRecordFromStream(3, {0x81, 0x05}, 3);
        data.insert(data.end(), record.begin(), record.end());
        demo::WriteFile(dataPath, data);
        // The record itself is whole in the data file; it is the length of 18 in the index that
        // cuts its header short.
        append(longHeader, 18);
        // No data of this size exists. The length alone has to be enough for the refusal.
        append(0, kMaxDataLength + 1);
        // The index is written once, after all three records have been added in memory.
        demo::WriteFile(index, bytes);
    }

    test::TempDir game;
};

TEST_F(ListOnSample, CsvAgreesWithTheReaders) {
    const Outcome run = List(game.path().string(), 0, "csv");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = Split(run.out, '\n');
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0],
              "index,number,dataOffset,dataLength,offsetX,offsetY,width,height,footprintEast,footprintSouth,passable,"
              "mapNumber,version,paletteLength,error");

    ArchiveTable table;
    GameFolder folder(table);
    folder.Open(game.folder());
    const std::int32_t count = PictureCount(table, DataSet::Base);
    // One line per picture after the column names. This has to hold before the loop below indexes
    // lines by picture.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(count) + 1);

    // The records the sample damages, and those added above, with the
    // texts they are listed with.
    const std::map<std::int32_t, std::string> errors = {
        {count - 4, "数据头超出文件末尾"},
        {count - 3, "数据头不完整: 长度[10]"},
        {count - 2, "数据头不完整: 长度[18]"},
        {count - 1, "数据长度超出上限[" + std::to_string(kMaxDataLength + 1) + "]"},
    };
    // The expected line is built from what ReadPictureRecord returns, so the listing is checked
    // against the reader and not against fixed values.
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string& line = lines[static_cast<std::size_t>(i) + 1];
        PictureInfo info{};
        std::vector<std::uint8_t> record;
        std::string expectedHeader;
        try {
            ReadPictureRecord(table, DataSet::Base, i, info, record);
            // Past the end of the data file the reader fills zeros; the
            // listing says the header is not there.
            if (!errors.contains(i)) {
                ASSERT_GE(record.size(), kShortHeaderSize) << i;
                const std::uint8_t version = record[kVersionOffset];
                std::uint32_t palette = 0;
                // Only version 2 and later store a palette length; for version 1 the listing shows
                // 0.
                if (version >= 2) std::memcpy(&palette, record.data() + kPaletteLengthOffset, sizeof palette);
                // The comma at the end leaves the error column empty, as for version 1 without a
                // palette: 1,0, and nothing after it.
                expectedHeader = std::to_string(version) + "," + std::to_string(palette) + ",";
            }
        } catch (const std::exception&) {
            // Refused before its data is read: the index record as it stands.
            std::vector<std::uint8_t> index = test::ReadBytes(game.path() / demo::kSampleArchiveNames[0]);
            std::memcpy(&info, index.data() + static_cast<std::size_t>(i) * kIndexRecordSize, sizeof info);
        }
        // A record in errors has its version and palette length left empty and the text after
        // them, so its map number is followed by three commas. The index fields are shown either
        // way.
        const std::string expected =
            std::to_string(i) + "," + std::to_string(info.number) + "," + std::to_string(info.dataOffset) + "," +
            std::to_string(info.dataLength) + "," + std::to_string(info.offsetX) + "," + std::to_string(info.offsetY) +
            "," + std::to_string(info.width) + "," + std::to_string(info.height) + "," +
            std::to_string(info.footprintEast) + "," + std::to_string(info.footprintSouth) + "," +
            std::to_string(info.passable) + "," + std::to_string(info.mapNumber) + "," +
            (errors.contains(i) ? ",," + errors.at(i) : expectedHeader);
        EXPECT_EQ(line, expected) << "picture " << i;
    }
}

TEST_F(ListOnSample, JsonAndTableShowTheSameRecords) {
    const Outcome json = List(game.path().string(), 0, "json", "index<=1 or dataLength=10");
    ASSERT_EQ(json.status, 0) << json.err;
    // Pictures 0 and 1 come from the first part of the filter and 26 from the second. Where the
    // header cannot be read, an error member stands in place of version and paletteLength.
    EXPECT_EQ(json.out,
              "[\n"
              "{\"index\":0,\"number\":0,\"dataOffset\":0,\"dataLength\":269,\"offsetX\":-32,\"offsetY\":-24,"
              "\"width\":64,\"height\":47,\"footprintEast\":1,\"footprintSouth\":1,\"passable\":1,"
              "\"mapNumber\":1000,\"version\":1,\"paletteLength\":0},\n"
              "{\"index\":1,\"number\":1,\"dataOffset\":269,\"dataLength\":270,\"offsetX\":-32,\"offsetY\":"
              "-24,\"width\":64,\"height\":47,\"footprintEast\":1,\"footprintSouth\":1,\"passable\":1,"
              "\"mapNumber\":1001,\"version\":1,\"paletteLength\":0},\n"
              "{\"index\":26,\"number\":7026,\"dataOffset\":0,\"dataLength\":10,\"offsetX\":-32,\"offsetY\":"
              "-24,\"width\":64,\"height\":47,\"footprintEast\":1,\"footprintSouth\":1,\"passable\":1,"
              "\"mapNumber\":1000,\"error\":\"数据头不完整: 长度[10]\"}\n"
              "]\n");
    EXPECT_EQ(List(game.path().string(), 0, "json", "index<0").out, "[]\n");
    // With no match the column names are still printed: the first line ends at the same place as
    // in the full listing.
    EXPECT_EQ(List(game.path().string(), 0, "csv", "index<0").out.find('\n'), List(game.path().string(), 0, "csv").out.find('\n'));

    const Outcome table = List(game.path().string(), 0, "", "index=1 or dataLength=10");
    // In the table a dash stands for a version or palette length that could not be read, and a
    // last line says that 2 of the 29 pictures matched.
    EXPECT_EQ(table.out,
              "  index     number dataOffset dataLength offsetX offsetY  width height footprintEast footprintSouth "
              "passable  mapNumber version paletteLength  error\n"
              "      1          1        269        270     -32     -24     64     47             1              1 "
              "       1       1001       1             0\n"
              "     26       7026          0         10     -32     -24     64     47             1              1 "
              "       1       1000       -             -  数据头不完整: 长度[10]\n"
              "29幅图片中有2幅符合\n");
}

TEST_F(ListOnSample, FilteredListingsAreTheMatchingLinesOfTheFullOne) {
    const std::vector<std::string> all = Split(List(game.path().string(), 2, "csv").out, '\n');
    struct Case {
        const char* where;
        // The same condition as where, written in C++ over the columns of a CSV line. A plain
        // function pointer is enough, since the lambdas capture nothing.
        bool (*keep)(const std::vector<std::string>& columns);
    };
    // Columns count from 0: 6 is width, 7 height, 10 passable, 11 mapNumber and 13 paletteLength.
    // The last is empty where the header could not be read, so it is tested before being turned
    // into a number.
    const Case cases[] = {
        {"width>=64 and height<50", [](const auto& c) { return std::stoi(c[6]) >= 64 && std::stoi(c[7]) < 50; }},
        {"paletteLength>0", [](const auto& c) { return !c[13].empty() && std::stol(c[13]) > 0; }},
        {"mapNumber=0x10000..0x1FFFF or not passable=0",
         [](const auto& c) { return (std::stol(c[11]) >= 0x10000 && std::stol(c[11]) <= 0x1FFFF) || c[10] != "0"; }},
    };
    for (const auto& c : cases) {
        // The column names belong to the filtered listing as well. Each line gets an extra comma
        // before Split, which would otherwise drop an empty error column at its end.
        std::vector<std::string> expected = {all[0]};
        for (std::size_t i = 1; i < all.size(); ++i)
            if (c.keep(Split(all[i] + ",", ','))) expected.push_back(all[i]);
        // Some lines must match and some must not, or a filter that passes everything or nothing
        // could agree by chance.
        EXPECT_GT(expected.size(), 1u) << c.where;
        EXPECT_LT(expected.size(), all.size()) << c.where;
        EXPECT_EQ(Split(List(game.path().string(), 2, "csv", c.where).out, '\n'), expected) << c.where;
    }
}

TEST_F(ListOnSample, MistakesAndClosedEditions) {
    SetLanguage(Language::English);  // the filter's mistake in English, the closed edition in Chinese
    const Outcome bad = List(game.path().string(), 0, "", "width>=64 and heigth<3");
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.out, "");
    // The column counts from 1: "width>=64 and " takes 14 characters, so the misspelt field starts
    // at 15. The caret stands two places further right because the filter is printed with an
    // indent of two.
    EXPECT_EQ(bad.err,
              "kavelo-cli: --where: unknown field 'heigth' (fields: index, number, dataOffset, dataLength, offsetX, "
              "offsetY, width, height, footprintEast, footprintSouth, passable, mapNumber, version, paletteLength) at "
              "column 15\n"
              "  width>=64 and heigth<3\n"
              "                ^\n");
    // An empty filter that was given is a mistake with status 2, not the same as no filter.
    const Outcome empty = List(game.path().string(), 0, "", "");
    EXPECT_EQ(empty.status, 2);
    SetLanguage(Language::SimplifiedChinese);

    // Without this archive edition 3 cannot open its pictures. That ends with status 1, where a
    // mistake in the command line gives 2.
    std::filesystem::remove(game.path() / demo::kSampleArchiveNames[13]);
    const Outcome closed = List(game.path().string(), 3);
    EXPECT_EQ(closed.status, 1);
    // rfind from position 0 tests that the text begins with this line; more may follow it.
    EXPECT_EQ(closed.err.rfind("kavelo-cli: 数据集3的图片档案未打开\n", 0), 0u) << closed.err;
}

// ---- --where on the exports ----

// The summaries compared here are the English ones.
class WhereOnSample : public ::testing::Test {
protected:
    // The language outlives a single test, and other tests expect Chinese texts. TearDown also
    // runs when an ASSERT has ended the test early.
    void TearDown() override { SetLanguage(Language::SimplifiedChinese); }
    void SetUp() override {
        SetLanguage(Language::English);
        demo::SampleOptions options;
        options.scale = 3;
        demo::WriteSampleGame(game.path(), options);
    }

    Outcome Pictures(const std::filesystem::path& out, const char* where, std::int32_t jobs, int dataset = 2,
                     const char* count = "36") {
        cli::ExportPicturesOptions options;
        options.gameFolder = game.path().string();
        options.dataset = dataset;
        options.count = count;
        options.out = out.string();
        options.jobs = jobs;
        options.gif = true;
        if (where != nullptr) {
            options.where = where;
            options.whereGiven = true;
        }
        std::ostringstream text, err;
        const int status = cli::RunExportPictures(options, text, err, false);
        return {status, text.str(), err.str()};
    }

    test::TempDir game;
    // Receives the unfiltered export that the filtered files in some are compared with.
    test::TempDir all;
    test::TempDir some;
};

// The filtered export writes exactly the files of the unfiltered export
// whose pictures match, byte for byte, on one thread or two.
TEST_F(WhereOnSample, PicturesAreThoseOfTheFullExportThatMatch) {
    ASSERT_EQ(Pictures(all.path(), nullptr, 1).status, 0);
    const auto full = Files(all.path());
    // The full export must have all 36 pictures, as the files are looked up in it by name below.
    ASSERT_EQ(full.size(), 36u);

    ArchiveTable table;
    GameFolder folder(table);
    folder.Open(game.folder());
    struct Case {
        const char* where;
        bool (*keep)(const PictureInfo& info, const std::vector<std::uint8_t>& record);
    };
    // keep repeats each filter in C++ on the record as read. The last filter lies outside the 36
    // pictures and matches none, which must still be a success.
    const Case cases[] = {
        {"width>=64", [](const PictureInfo& i, const auto&) { return i.width >= 64; }},
        {"paletteLength>0 and not width=72",
         [](const PictureInfo& i, const std::vector<std::uint8_t>& r) {
             std::uint32_t palette = 0;
             if (r[kVersionOffset] >= 2) std::memcpy(&palette, r.data() + kPaletteLengthOffset, sizeof palette);
             return palette > 0 && i.width != 72;
         }},
        {"index=100..199", [](const PictureInfo&, const auto&) { return false; }},
    };
    for (const auto& c : cases) {
        std::set<std::string> expected;
        for (std::int32_t n = 0; n < 36; ++n) {
            PictureInfo info{};
            std::vector<std::uint8_t> record;
            ReadPictureRecord(table, DataSet::V3, n, info, record);
            // The name is KV2 and the picture's index filled up to six digits, so picture 5 is
            // KV2000005.gif.
            if (c.keep(info, record)) expected.insert("KV2" + std::string(6 - std::to_string(n).size(), '0') + std::to_string(n) + ".gif");
        }
        for (const std::int32_t jobs : {1, 2}) {
            // The folder is emptied before each run, as files left from the run before would be
            // taken for output of this one.
            std::filesystem::remove_all(some.path());
            std::filesystem::create_directories(some.path());
            const Outcome run = Pictures(some.path(), c.where, jobs);
            EXPECT_EQ(run.status, 0) << c.where << run.err;
            // The folder's name ends the line. The word is "file" for exactly one and "files"
            // otherwise, also for 0.
            EXPECT_EQ(run.out, "wrote " + std::to_string(expected.size()) +
                                   (expected.size() == 1 ? " file (" : " files (") + std::to_string(expected.size()) +
                                   " pictures; " + std::to_string(expected.size()) + " of 36 matched --where) to " +
                                   some.folder() + "\n")
                << c.where;
            const auto written = Files(some.path());
            std::set<std::string> names;
            for (const auto& [name, bytes] : written) {
                names.insert(name);
                // Stops the test before at() below would throw for a name the full export does not
                // have.
                ASSERT_TRUE(full.contains(name)) << name;
                EXPECT_EQ(bytes, full.at(name)) << name;
            }
            EXPECT_EQ(names, expected) << c.where << ", jobs " << jobs;
        }
    }
}

// A filter passes over what it does not match without reading it: a batch
// that would end at the damaged picture 36 runs past it.
TEST_F(WhereOnSample, PicturesPassedOverAreNotRead) {
    // Shows first that the damaged picture does end an unfiltered batch; otherwise the success
    // below would prove nothing.
    const Outcome unfiltered = Pictures(all.path(), nullptr, 1, 0, "all");
    EXPECT_EQ(unfiltered.status, 1);
    const Outcome filtered = Pictures(some.path(), "number<9000", 1, 0, "all");
    EXPECT_EQ(filtered.status, 0) << filtered.err;
    // 36 of the 38 records match, so the two passed over include the damaged one.
    EXPECT_EQ(filtered.out, "wrote 36 files (36 pictures; 36 of 38 matched --where) to " + some.folder() + "\n");
    const Outcome bad = Pictures(some.path(), "number<<9000", 1, 0, "all");
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.out, "");
}

// Animation records are filtered by the picture their first frame shows
// in the exported direction and action.
TEST_F(WhereOnSample, AnimationsByTheirFirstFramesPicture) {
    // Exports with or without a filter and returns the summary. Both runs use the same direction,
    // action and two threads, so the filter is the only difference.
    auto run = [&](const std::filesystem::path& out, const char* where) {
        cli::ExportAnimationsOptions options;
        options.gameFolder = game.path().string();
        options.dataset = 3;
        options.count = "all";
        options.direction = 6;  // mirrored in Puk2
        options.action = 1;
        options.out = out.string();
        options.jobs = 2;
        if (where != nullptr) {
            options.where = where;
            options.whereGiven = true;
        }
        std::ostringstream text, err;
        const int status = cli::RunExportAnimations(options, text, err, false);
        EXPECT_EQ(status, 0) << err.str();
        return text.str();
    };
    run(all.path(), nullptr);
    const auto full = Files(all.path());

    ArchiveTable table;
    GameFolder folder(table);
    folder.Open(game.folder());
    AnimationLibrary library(table);
    // The names expected are worked out through AnimationLibrary, independently of the export, for
    // the same direction 6 and action 1.
    std::set<std::string> expected;
    const std::int32_t count = AnimationCount(table, DataSet::Puk2);
    for (std::int32_t record = 0; record < count; ++record) {
        LoadedAnimation animation;
        library.LoadAnimation(DataSet::Puk2, record, 6, 1, animation);
        // Run 0 starts with frame 0; its picture's stored number tells the
        // round of the sample it belongs to.
        if (animation.runs[0].image.info.number >= 100)
            expected.insert("KV3" + std::string(3 - std::to_string(record).size(), '0') + std::to_string(record) +
                            "601.gif");
    }
    // The filter has to keep some animations and drop others for the comparison to mean anything.
    ASSERT_FALSE(expected.empty());
    ASSERT_LT(expected.size(), full.size());

    const std::string summary = run(some.path(), "number>=100");
    // Records that do not match are not counted as skipped: that number stays 0, and the count of
    // matches shows how many were passed over.
    EXPECT_EQ(summary, "wrote " + std::to_string(expected.size()) + " files (" + std::to_string(expected.size()) +
                           " animations, 0 records skipped; " + std::to_string(expected.size()) + " of " +
                           std::to_string(count) + " matched --where) to " + some.folder() + "\n");
    std::set<std::string> names;
    for (const auto& [name, bytes] : Files(some.path())) {
        names.insert(name);
        ASSERT_TRUE(full.contains(name)) << name;
        EXPECT_EQ(bytes, full.at(name)) << name;
    }
    // Together with the loop above this checks both directions: no file too many, none missing,
    // and the bytes of each as in the full export.
    EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace kavelo
