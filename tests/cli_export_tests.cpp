/*
 * Runs the export commands inside the test process and judges the files and messages they leave.
 * Parses settles only what is a usage error; Pictures and Animations call the commands with
 * filled-in options and keep the status and both streams. The fixture gives each test a fresh
 * sample game, an empty output folder and a known language for the messages. Written files are
 * checked by name and by reading them back, with expected palettes and frames loaded through the
 * program's own library code.
 */
#include <CLI/CLI.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "export_command.h"
#include "export_readers.h"
#include "import_command.h"
#include "list_command.h"
#include "language.h"
#include "message_table.h"
#include "animation.h"
#include "palette_files.h"
#include "png_readers.h"
#include "sample_game.h"
#include "test_support.h"

namespace kavelo {
namespace {

// Parses a command line as kavelo-cli does; false for a usage error.
bool Parses(const std::string& commandLine) {
    CLI::App app;
    app.require_subcommand(1);
    // Both commands are registered with options of their own, which have to live until parse has
    // run.
    cli::ExportPicturesOptions pictures;
    cli::ExportAnimationsOptions animations;
    cli::AddExportPicturesCommand(app, pictures);
    cli::AddExportAnimationsCommand(app, animations);
    try {
        // CLI11 takes this string without a program name, so a row begins with the subcommand.
        app.parse(commandLine);
    } catch (const CLI::ParseError&) {
        return false;
    }
    return true;
}

TEST(CliExportTest, UsageErrors) {
    struct Case {
        const char* line;
        bool parses;
    };
    // Rows sit on both sides of the limits: a count of 5000 passes and 5001 fails; 2147483647, the
    // largest signed 32-bit number, is a legal start and 2147483648 is not. A prefix may hold
    // dots, as in "tile_.v2", but no separator of either kind, and ".." is refused. "--format"
    // cannot be joined with "--gif" or "--bmp", and "apng" is taken for animations only.
    const Case cases[] = {
        {"export-pictures G --dataset 0 --from 3 --count 1", true},
        {"export-pictures G --dataset 3 --from 0 --count 5000 --gif --out o --prefix P --palette a.cgp", true},
        {"export-pictures G --dataset 0 --from 3 --count all", true},
        {"export-pictures G --dataset 0 --from 3 --count 0", false},
        {"export-pictures G --dataset 0 --from 3 --count 5001", false},
        {"export-pictures G --dataset 0 --from 3 --count some", false},
        {"export-pictures G --dataset 0 --from 3", false},
        {"export-pictures G --dataset 4 --from 3 --count 1", false},
        {"export-pictures G --dataset 0 --from -1 --count 1", false},
        {"export-pictures G --dataset 0 --from abc --count 1", false},
        {"export-pictures G --dataset 0 --from 2147483648 --count 1", false},
        {"export-animations G --dataset 1 --from 2147483647 --count 1 --direction 3 --action 5", true},
        {"export-pictures G --dataset 0 --from 3 --count 1 --prefix ../x", false},
        {"export-pictures G --dataset 0 --from 3 --count 1 --prefix a/b", false},
        {"export-pictures G --dataset 0 --from 3 --count 1 --prefix a\\b", false},
        {"export-pictures G --dataset 0 --from 3 --count 1 --prefix ..", false},
        {"export-pictures G --dataset 0 --from 3 --count 1 --prefix tile_.v2", true},
        {"export-pictures --dataset 0 --from 3 --count 1", false},
        {"export-animations G --dataset 1 --from 0 --count 2 --direction 3 --action 5 --bmp", true},
        {"export-animations G --dataset 1 --from 0 --count 2 --direction 3", false},
        {"export-animations G --dataset 1 --from 0 --count 2 --action 5 --gif", false},
        {"export-pictures G --dataset 0 --from 3 --count 1 --format png", true},
        {"export-pictures G --dataset 0 --from 3 --count 1 --format gif", true},
        {"export-pictures G --dataset 0 --from 3 --count 1 --format apng", false},
        {"export-pictures G --dataset 0 --from 3 --count 1 --format png --gif", false},
        {"export-animations G --dataset 1 --from 0 --count 2 --direction 3 --action 5 --format sheet", true},
        {"export-animations G --dataset 1 --from 0 --count 2 --direction 3 --action 5 --format apng", true},
        {"export-animations G --dataset 1 --from 0 --count 2 --direction 3 --action 5 --format jpeg", false},
        {"export-animations G --dataset 1 --from 0 --count 2 --direction 3 --action 5 --format png --bmp", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Parses(c.line), c.parses) << c.line;
}

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

Outcome Pictures(const cli::ExportPicturesOptions& options) {
    // The streams are kept apart because the summary is expected in one and warnings and errors in
    // the other.
    std::ostringstream out, err;
    const int status = cli::RunExportPictures(options, out, err, false);
    return {status, out.str(), err.str()};
}

Outcome Animations(const cli::ExportAnimationsOptions& options) {
    std::ostringstream out, err;
    const int status = cli::RunExportAnimations(options, out, err, false);
    return {status, out.str(), err.str()};
}

std::set<std::string> Names(const std::filesystem::path& folder) {
    // directory_iterator promises no order, so the names go into a set. Comparing whole sets also
    // catches a file that should not be there.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// The global palette of the sample installation as the settings page loads it.
Palette SamplePalette(const std::filesystem::path& root, const std::string& name) {
    ArchiveTable table;
    GameFolder game(table);
    // The separator is added by hand, as nothing here normalises the folder. The table is neither
    // sized nor filled; it is there to construct the GameFolder.
    game.set_folder(root.string() + "/");
    Palette palette;
    EXPECT_TRUE(LoadPalette(game, name, palette));
    return palette;
}

class CliExportOnSample : public ::testing::Test {
protected:
    // The English texts unless a test asks for another language.
    void SetUp() override {
        SetLanguage(Language::English);
        demo::WriteSampleGame(game.path());
    }
    // The language outlives the test, so it is put back for whatever runs next in the same
    // process.
    void TearDown() override { SetLanguage(Language::SimplifiedChinese); }
    test::TempDir game;
    // Kept apart from the game folder, so that a check for emptiness sees only what a command
    // wrote.
    test::TempDir output;
};

TEST_F(CliExportOnSample, PicturesAsBmpWithTheFirstPalette) {
    cli::ExportPicturesOptions options{game.path().string(), 1, 4, "3", false, output.path().string(), "", ""};
    const Outcome run = Pictures(options);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "wrote 3 files (3 pictures) to " + output.folder() + "\n");
    // A name is the prefix, one digit for the data set and the picture number in six digits: data
    // set 1, picture 4 ends in 1000004.
    EXPECT_EQ(Names(output.path()), (std::set<std::string>{"KV1000004.bmp", "KV1000005.bmp", "KV1000006.bmp"}));
    const test::BmpRead bmp = test::ReadBmp(test::ReadBytes(output.path() / "KV1000004.bmp"));
    ASSERT_TRUE(bmp.ok) << bmp.problem;
    const Palette first = SamplePalette(game.path(), demo::kSamplePaletteNames.front());
    EXPECT_EQ(bmp.colours, first);

    options.gif = true;
    options.prefix = "N";
    options.palette = demo::kSamplePaletteNames.back();
    options.count = "1";
    EXPECT_EQ(Pictures(options).status, 0);
    const test::GifRead gif = test::ReadGifWithGiflib(test::ReadBytes(output.path() / "N1000004.gif"));
    EXPECT_EQ(gif.colours, SamplePalette(game.path(), demo::kSamplePaletteNames.back()));
    // Shows that the named palette was really used: if the two sample palettes were alike, the
    // check above would pass even with the option ignored.
    EXPECT_NE(gif.colours, first);
}

TEST_F(CliExportOnSample, AFailureSaysWhichPictureWhyAndWhatWasWritten) {
    const struct {
        Language language;
        // FillMessage puts the output folder in place of %1 and the offset of the damage in place
        // of %2.
        std::string out, damaged, unwritable;
    } cases[] = {
        {Language::English, "wrote 2 files (2 pictures) to %1\n",
         "Error saving picture [12]: Decoding error: offset [%2]. Files written to %1 before it: 2.\n",
         "Error saving picture [0]: Opening file [%1KV0000000.bmp] failed: Not a directory. Files written to %1 "
         "before it: 0.\n"},
        {Language::SimplifiedChinese, "已向%1写入2个文件(2幅图片)\n", "保存图片[12]时出错: 解码错误:偏移[%2]。此前已向%1写入2个文件。\n",
         "保存图片[0]时出错: 打开文件[%1KV0000000.bmp]失败: Not a directory。此前已向%1写入0个文件。\n"},
    };
    // A plain file standing where a folder is expected makes opening a file below it fail, even
    // for the superuser, whom permissions would not stop.
    test::WriteText(game.path() / "file", "not a folder");
    const std::string blocked = (game.path() / "file").string() + "/";
    for (const auto& c : cases) {
        SCOPED_TRACE(LanguageCode(c.language));
        SetLanguage(c.language);
        // Clears the files of the language before, which the comparison of names would otherwise
        // find. The folder itself goes too, so the command has to create it.
        std::filesystem::remove_all(output.path());
        // Picture 12 of every sample edition is damaged: the batch stops
        // there, keeping the two files before it.
        const Outcome run = Pictures({game.path().string(), 0, 10, "all", true, output.folder(), "KV", ""});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, FillMessage(c.out, {output.folder()}));
        // The offset is taken from the message itself, as the text between the last '[' and the
        // next ']': "offset [123]." gives "123". Without any '[' it stays empty, and the
        // comparison below fails and shows the message.
        const std::size_t offset = run.err.find_last_of('[');
        const std::string at = offset == std::string::npos ? "" : run.err.substr(offset + 1, run.err.find(']', offset) - offset - 1);
        EXPECT_EQ(run.err, FillMessage(c.damaged, {output.folder(), at}));
        EXPECT_EQ(Names(output.path()), (std::set<std::string>{"KV0000010.gif", "KV0000011.gif"}));

        // Picture 0 is whole, so what fails here is opening the output file, and the message must
        // count 0 files before it.
        const Outcome unwritable = Pictures({game.path().string(), 0, 0, "2", false, blocked, "KV", ""});
        EXPECT_EQ(unwritable.status, 1);
        EXPECT_EQ(unwritable.err, FillMessage(c.unwritable, {blocked}));
    }
}

// Picture 13 of every sample edition has its data past the end of the file:
// written as the viewer shows it, with a warning that names it.
TEST_F(CliExportOnSample, PicturesWhoseDataIsPastTheEndAreWrittenAndNamed) {
    // Both values of jobs must give the same files, summary and warning.
    for (const std::int32_t jobs : {1, 2}) {
        SCOPED_TRACE(jobs);
        std::filesystem::remove_all(output.path());
        cli::ExportPicturesOptions options{game.path().string(), 2, 13, "2", false, output.folder(), "KV", ""};
        options.jobs = jobs;
        const Outcome run = Pictures(options);
        // Unlike the damaged picture 12, which ends the batch, one with missing data counts as
        // written: the status stays 0, and only the error stream tells of it.
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "wrote 2 files (2 pictures) to " + output.folder() + "\n");
        EXPECT_EQ(run.err, "kavelo-cli: warning: the data of 1 pictures runs past the end of the data file; what is "
                           "missing was written as zeros: 13\n");
        EXPECT_EQ(Names(output.path()), (std::set<std::string>{"KV2000013.bmp", "KV2000014.bmp"}));
    }
    // Whole pictures only: no warning.
    const Outcome whole = Pictures({game.path().string(), 0, 0, "3", false, output.folder(), "KV", ""});
    EXPECT_EQ(whole.status, 0);
    EXPECT_EQ(whole.err, "");
}

TEST_F(CliExportOnSample, NothingToExportIsAFailure) {
    struct Case {
        const char* name;
        Outcome run;
    };
    // The commands run here, while the array is filled, and the loop only judges them. Number 14
    // is past the end in data set 0, though data set 2 has a picture 14; the animations of data
    // set 0 end at physical number 3.
    const Case cases[] = {
        {"missing folder", Pictures({(game.path() / "none").string(), 0, 0, "1", false, output.folder(), "KV", ""})},
        {"past the end", Pictures({game.path().string(), 0, 14, "1", false, output.folder(), "KV", ""})},
        {"unknown palette", Pictures({game.path().string(), 0, 0, "1", false, output.folder(), "KV", "nope.cgp"})},
        {"animation past the end",
         Animations({game.path().string(), 0, 4, "1", 0, 0, false, output.folder(), "KV", ""})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.run.status, 1) << c.name;
        EXPECT_NE(c.run.err, "") << c.name;
    }
    EXPECT_TRUE(std::filesystem::is_empty(output.path()));
}

// A game folder that is not there, or is a file, is named as such by every
// command that reads one, rather than said to hold no open archives.
TEST_F(CliExportOnSample, AFolderThatIsNotThereIsNamed) {
    test::WriteText(game.path() / "file", "x");
    const struct {
        std::string folder;
        std::string told;
    } folders[] = {
        {(game.path() / "none").string(), "kavelo-cli: the game folder " + (game.path() / "none").string() + " does not exist\n"},
        {(game.path() / "file").string(), "kavelo-cli: " + (game.path() / "file").string() + " is not a folder\n"},
    };
    for (const auto& f : folders) {
        SCOPED_TRACE(f.folder);
        // One error stream for each command, as every one of them must give exactly the expected
        // text. The output stream is shared because it is not looked at.
        std::ostringstream out, err[5];
        const int status[] = {
            cli::RunExportPictures({f.folder, 0, 0, "1", false, output.folder(), "KV", ""}, out, err[0], false),
            cli::RunExportAnimations({f.folder, 0, 0, "1", 0, 0, false, output.folder(), "KV", ""}, out, err[1], false),
            cli::RunList({f.folder, 0, "", false, false, false}, out, err[2]),
            cli::RunImport({f.folder, 0, "KV", false, true, "", "", {output.folder()}}, out, err[3]),
            cli::RunRestore({f.folder, "", true}, out, err[4]),
        };
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(status[k], 1) << k;
            EXPECT_EQ(err[k].str(), f.told) << k;
        }
    }
    EXPECT_TRUE(std::filesystem::is_empty(output.path()));
}

TEST_F(CliExportOnSample, AnimationsCountFromThePhysicalNumber) {
    // Physical number 1 of Base is record 2376.
    const Outcome gif = Animations({game.path().string(), 0, 1, "all", 3, 5, false, output.folder(), "KV", ""});
    EXPECT_EQ(gif.status, 0) << gif.err;
    EXPECT_EQ(gif.out, "wrote 3 files (3 animations, 0 records skipped) to " + output.folder() + "\n");
    // Two are asked for from number 3, which is the last, so only record 2378 is written, and
    // running out is no failure. A BMP name ends with the run in three digits: R, 0, 2378, 0, 01,
    // 000.
    const Outcome bmp = Animations({game.path().string(), 0, 3, "2", 0, 1, true, output.folder(), "R", ""});
    EXPECT_EQ(bmp.status, 0) << bmp.err;
    // Walking: four runs, one BMP each.
    EXPECT_EQ(Names(output.path()),
              (std::set<std::string>{"KV02376305.gif", "KV02377305.gif", "KV02378305.gif", "R02378001000.bmp",
                                     "R02378001001.bmp", "R02378001002.bmp", "R02378001003.bmp"}));
    const test::GifRead read = test::ReadGifWithGiflib(test::ReadBytes(output.path() / "KV02377305.gif"));
    EXPECT_FALSE(read.frames.empty());
}

TEST_F(CliExportOnSample, AnimationsWithoutTheActionAreSkippedQuietly) {
    // None of the four records has action 20. Skipping them all still gives status 0, whereas a
    // start past the end is a failure.
    const Outcome run = Animations({game.path().string(), 1, 0, "all", 3, 20, false, output.folder(), "KV", ""});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "wrote 0 files (0 animations, 4 records skipped) to " + output.folder() + "\n");
    EXPECT_TRUE(std::filesystem::is_empty(output.path()));
}

TEST_F(CliExportOnSample, HiddenPalettesColourTheirAnimations) {
    // In V3 every other sample animation has a hidden palette.
    const Outcome run = Animations({game.path().string(), 2, 0, "2", 0, 0, false, output.folder(), "KV", ""});
    EXPECT_EQ(run.status, 0) << run.err;
    const Palette global = SamplePalette(game.path(), demo::kSamplePaletteNames.front());
    // Records below 100 are padded to three digits: data set 2, record 1, direction 0, action 00
    // make KV2001000.
    const test::GifRead hidden = test::ReadGifWithGiflib(test::ReadBytes(output.path() / "KV2000000.gif"));
    const test::GifRead plain = test::ReadGifWithGiflib(test::ReadBytes(output.path() / "KV2001000.gif"));
    EXPECT_NE(hidden.colours, global);
    EXPECT_EQ(plain.colours, global);
}

TEST_F(CliExportOnSample, ApngAndSheetsOfMirroredAnimationsWithHiddenPalettes) {
    // V3 direction 5 mirrors direction 3; record 0 has a hidden palette,
    // record 1 none. The folders are created with their parents.
    const auto out = output.path() / "new" / "folder";
    // Each format gets a folder of its own, since both write a ".png" under the same name and one
    // would replace the other.
    for (const char* format : {"apng", "sheet"}) {
        cli::ExportAnimationsOptions options;
        options.gameFolder = game.path().string();
        options.dataset = 2;
        options.count = "2";
        options.direction = 5;
        options.action = 1;
        options.out = (out / format).string();
        options.format = format;
        const Outcome run = Animations(options);
        EXPECT_EQ(run.status, 0) << run.err;
    }
    // Loads the same two animations through the library, to have the frames, offsets and palettes
    // that the written files must show.
    ArchiveTable table;
    GameFolder folder(table);
    folder.Open(game.folder());
    AnimationLibrary library(table);
    const Palette global = SamplePalette(game.path(), demo::kSamplePaletteNames.front());
    for (const std::int32_t record : {0, 1}) {
        SCOPED_TRACE(record);
        LoadedAnimation animation;
        library.LoadAnimation(DataSet::V3, record, 5, 1, animation);
        // Masked, so that other bits set in the flags do not matter.
        EXPECT_EQ(animation.sequence.flags & kMirroredFlag, kMirroredFlag);
        EXPECT_EQ(animation.palette.empty(), record == 1);
        // Has to run before the offsets are read: the frame positions in the files are compared
        // with the values it leaves.
        NormaliseRunOffsets(animation.runs);
        // The files are expected to hold 256 colours, so a shorter palette is filled up with zeros
        // and a longer one cut: 240 colours would be followed by 16 zeros.
        Palette colours(256, 0);
        const Palette& chosen = animation.palette.empty() ? global : animation.palette;
        std::copy_n(chosen.begin(), std::min<std::size_t>(256, chosen.size()), colours.begin());

        const std::string base = "KV200" + std::to_string(record) + "501";
        const test::ApngRead apng = test::ReadApngFrames(test::ReadBytes(out / "apng" / (base + ".png")));
        ASSERT_TRUE(apng.ok) << apng.problem;
        // Fatal, because the loop below uses the run's index to reach into the frames.
        ASSERT_EQ(apng.frames.size(), animation.runs.size());
        const test::PngRead sheet = test::ReadPngWithLibpng(test::ReadBytes(out / "sheet" / (base + ".png")));
        ASSERT_TRUE(sheet.ok) << sheet.problem;
        EXPECT_EQ(sheet.colours, colours);
        const auto text = test::ReadBytes(out / "sheet" / (base + ".json"));
        const auto json = nlohmann::json::parse(std::string(text.begin(), text.end()));
        for (std::size_t k = 0; k < animation.runs.size(); ++k) {
            SCOPED_TRACE(k);
            const PictureInfo& info = animation.runs[k].image.info;
            // The readers give the top row first, so the loaded pixels are put in that order
            // before they are compared.
            const auto picture = test::TopRowFirst(animation.runs[k].image.pixels, info.width, info.height);
            const auto& frame = apng.frames[k];
            EXPECT_EQ(frame.image.colours, colours);
            if (k > 0) {  // frame 0 is composed on the whole canvas
                EXPECT_EQ(frame.x, static_cast<std::uint32_t>(info.offsetX));
                EXPECT_EQ(frame.y, static_cast<std::uint32_t>(info.offsetY));
                EXPECT_EQ(frame.image.pixels, picture);
            }
            const auto& rect = json["frames"][std::to_string(k)]["frame"];
            // Cuts the frame out of the sheet at the place the JSON gives for it. In a sheet 64
            // wide, with the frame at x 10, y 2, its pixel in row 1, column 3 is at (2 + 1) * 64 +
            // 10 + 3 = 205. A rectangle that runs past the last pixel makes at() throw. Unlike the
            // APNG check, this one compares the pixels of frame 0 too.
            std::vector<std::uint8_t> cut;
            for (int r = 0; r < info.height; ++r)
                for (int c = 0; c < info.width; ++c)
                    cut.push_back(sheet.pixels.at((rect["y"].get<std::size_t>() + r) * sheet.width +
                                                  rect["x"].get<std::size_t>() + c));
            EXPECT_EQ(cut, picture);
        }
    }
}

}  // namespace
}  // namespace kavelo
