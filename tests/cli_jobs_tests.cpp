// The command line's batch exports on several threads write the files of
// one thread, and --jobs takes 1 to 64.
#include <CLI/CLI.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "export_command.h"
#include "sample_game.h"
#include "test_support.h"

namespace kavelo {
namespace {

class JobsOnSample : public ::testing::Test {
protected:
    void SetUp() override {
        demo::SampleOptions options;
        options.scale = 3;  // 36 good pictures, then a damaged one; 12 animations
        demo::WriteSampleGame(game.path(), options);
    }

    // Held by value because the TempDir a run wrote into is a local of Pictures or Animations and
    // no longer exists when two runs are compared.
    struct Run {
        int status;
        std::string out;
        std::string err;
        std::map<std::string, std::vector<std::uint8_t>> files;
    };

    // The map sorts by file name, so the unspecified order of directory_iterator plays no part
    // when two runs are compared.
    static std::map<std::string, std::vector<std::uint8_t>> Files(const std::filesystem::path& folder) {
        std::map<std::string, std::vector<std::uint8_t>> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files[entry.path().filename().string()] = test::ReadBytes(entry.path());
        return files;
    }

    // A text with the output folder, which differs from run to run, as OUT/.
    static std::string Shown(std::string text, const test::TempDir& out) {
        // Only the first mention is replaced, so a text that named the folder twice would still
        // differ between runs. A text without the folder passes unchanged.
        const std::size_t at = text.find(out.folder());
        if (at != std::string::npos) text.replace(at, out.folder().size(), "OUT/");
        return text;
    }

    // The default count of 36 ends just before the damaged picture, so such a run finishes with
    // status 0; "all" reaches the damaged one and ends with status 1.
    Run Pictures(bool gif, std::int32_t jobs, const std::string& count = "36") {
        test::TempDir out;
        cli::ExportPicturesOptions options;
        options.gameFolder = game.path().string();
        options.dataset = 2;  // own palettes on some pictures
        options.count = count;
        options.gif = gif;
        options.out = out.path().string();
        options.jobs = jobs;
        std::ostringstream text, problems;
        const int status = cli::RunExportPictures(options, text, problems, false);
        // The folder is read here, while out still exists; the Run holds copies of everything
        // before out is destroyed.
        return {status, Shown(text.str(), out), Shown(problems.str(), out), Files(out.path())};
    }

    Run Animations(bool bmp, std::int32_t jobs) {
        test::TempDir out;
        cli::ExportAnimationsOptions options;
        options.gameFolder = game.path().string();
        options.dataset = 3;  // hidden palettes and mirrored directions
        options.count = "all";
        options.direction = 6;
        options.action = 1;
        options.bmp = bmp;
        options.out = out.path().string();
        options.jobs = jobs;
        std::ostringstream text, problems;
        const int status = cli::RunExportAnimations(options, text, problems, false);
        return {status, Shown(text.str(), out), Shown(problems.str(), out), Files(out.path())};
    }

    test::TempDir game;
};

TEST_F(JobsOnSample, FourThreadsWriteTheFilesOfOne) {
    // All eight exports run while this table is initialised, before the first check.
    const struct {
        const char* name;
        Run one, four;
    } cases[] = {
        {"pictures BMP", Pictures(false, 1), Pictures(false, 4)},
        {"pictures GIF", Pictures(true, 1), Pictures(true, 4)},
        {"animations GIF", Animations(false, 1), Animations(false, 4)},
        {"animations BMP", Animations(true, 1), Animations(true, 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.one.status, 0) << c.one.err;
        // Two empty exports would compare equal as well, so the run must have written something.
        EXPECT_FALSE(c.one.files.empty());
        EXPECT_EQ(c.four.status, c.one.status);
        EXPECT_EQ(c.four.out, c.one.out);
        EXPECT_EQ(c.four.err, c.one.err);
        // Compared inside EXPECT_TRUE so that a mismatch prints two file counts instead of the
        // bytes of every file.
        EXPECT_TRUE(c.four.files == c.one.files) << c.four.files.size() << " files against " << c.one.files.size();
    }
    // The damaged picture ends both with its text and the 36 files before it.
    const Run one = Pictures(true, 1, "all"), four = Pictures(true, 4, "all");
    EXPECT_EQ(one.status, 1);
    EXPECT_NE(one.err.find("解码错误"), std::string::npos) << one.err;
    EXPECT_EQ(one.files.size(), 36u);
    // With four threads the failure must be told in the same words and leave the same files, even
    // if other pictures are in work when it happens.
    EXPECT_EQ(four.err, one.err);
    EXPECT_EQ(four.out, one.out);
    EXPECT_TRUE(four.files == one.files);
}

TEST(JobsOptionTest, OneToSixtyFourThreads) {
    const struct {
        const char* line;
        bool parses;
    } cases[] = {
        {"export-pictures G --dataset 0 --from 0 --count 1 --jobs 1", true},
        {"export-pictures G --dataset 0 --from 0 --count 1 --jobs 64", true},
        {"export-animations G --dataset 0 --from 0 --count 1 --direction 0 --action 0 --jobs 3", true},
        {"export-pictures G --dataset 0 --from 0 --count 1 --jobs 0", false},
        {"export-pictures G --dataset 0 --from 0 --count 1 --jobs 65", false},
        {"export-pictures G --dataset 0 --from 0 --count 1 --jobs many", false},
    };
    for (const auto& c : cases) {
        // A fresh parser and fresh options for each line, so that no value of an earlier line
        // remains. Both commands are added because the table uses both.
        CLI::App app;
        cli::ExportPicturesOptions pictures;
        cli::ExportAnimationsOptions animations;
        cli::AddExportPicturesCommand(app, pictures);
        cli::AddExportAnimationsCommand(app, animations);
        bool parsed = true;
        try {
            // CLI11 splits the string itself and expects no program name in front. A number out of
            // range and a word that is no number both arrive as a ParseError.
            app.parse(c.line);
        } catch (const CLI::ParseError&) {
            parsed = false;
        }
        EXPECT_EQ(parsed, c.parses) << c.line;
    }
    EXPECT_GE(cli::DefaultJobs(), 1);
}

}  // namespace
}  // namespace kavelo
