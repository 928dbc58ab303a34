#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>

#include "animation.h"
#include "archive_error.h"
#include "catalogue.h"
#include "picture_reader.h"
#include "picture_writer.h"
#include "sample_game.h"
#include "test_support.h"

namespace kavelo {
namespace {

using test::TempDir;

// The memory a kavelo-cli run may use: far above what any batch of the
// sample needs, far below what an unbounded allocation asks for.
constexpr const char* kMemoryLimitKiB = "1000000";

struct RunResult {
    int exitCode = -1;  // -1 when the process did not exit by itself (a signal)
    std::string out;
    std::string err;
};

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer reserves its shadow memory up front and cannot run under
// a limit of the address space: its allocator refuses large blocks instead.
std::string MemoryLimit() {
    const char* options = std::getenv("ASAN_OPTIONS");
    return std::string("export ASAN_OPTIONS='") + (options != nullptr ? options : "") +
           ":allocator_may_return_null=1:max_allocation_size_mb=" + std::to_string(std::stoi(kMemoryLimitKiB) / 1024) + "'";
}
#else
std::string MemoryLimit() { return std::string("ulimit -v ") + kMemoryLimitKiB; }
#endif

// Runs kavelo-cli through the shell with resource limits, in folder, in
// Chinese whatever the machine's locale unless locale says otherwise.
RunResult RunCli(const std::filesystem::path& folder, const std::string& arguments, const std::string& limits = "",
                 const std::string& locale = "zh_CN.UTF-8") {
    const auto errFile = folder / "stderr.txt";
    const std::string command = "cd '" + folder.string() + "' && " + MemoryLimit() + " " + limits + " && LC_ALL=" + locale + " '" KAVELO_CLI
                                "' " + arguments + " 2>'" + errFile.string() + "'";
    RunResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, got);
    const int status = ::pclose(pipe);
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    const auto err = test::ReadBytes(errFile);
    result.err.assign(err.begin(), err.end());
    return result;
}

// What every run on damaged data must end in: success, or a failure with a
// clear text; never a signal, never an allocation failure.
void ExpectCleanEnd(const RunResult& run, const std::string& what) {
    EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << what << ": exit " << run.exitCode << "\n" << run.err;
    if (run.exitCode == 1) {
        EXPECT_FALSE(run.err.empty()) << what;
    }
    EXPECT_EQ(run.err.find("bad_alloc"), std::string::npos) << what << "\n" << run.err;
}

void Patch(const std::filesystem::path& file, std::uint64_t offset, const std::vector<std::uint8_t>& bytes) {
    auto content = test::ReadBytes(file);
    if (offset + bytes.size() > content.size()) return;
    std::memcpy(content.data() + offset, bytes.data(), bytes.size());
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
}

std::vector<std::uint8_t> Le32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

// Reads every picture and every animation of every edition the way the
// pages and the export do; only ArchiveError may come out.
void ReadEverything(const std::filesystem::path& root) {
    ArchiveTable table;
    GameFolder game(table);
    game.Open(NormaliseFolder(root.string()));
    AnimationLibrary library(table);
    for (int d = 0; d < kDataSetCount; ++d) {
        const auto set = static_cast<DataSet>(d);
        PictureImage image;
        const std::int32_t pictures = PictureCount(table, set);
        for (std::int32_t n = 0; n < pictures && n < 64; ++n) {
            try {
                ReadPicture(table, set, n, image, true);
            } catch (const ArchiveError&) {
            }
        }
        const std::int32_t animations = AnimationCount(table, set);
        for (std::int32_t p = 0; p < animations && p < 16; ++p) {
            const std::int32_t record = p + RecordBase(set);
            try {
                const SequenceScan scan = library.ScanSequences(set, record);
                LoadedAnimation animation;
                for (std::int32_t direction = 0; direction <= std::min(scan.highestDirection, 8); ++direction) {
                    try {
                        library.LoadAnimation(set, record, direction, 0, animation);
                        NormaliseRunOffsets(animation.runs);
                    } catch (const ArchiveError&) {
                    }
                }
            } catch (const ArchiveError&) {
            }
        }
    }
}

class DamagedInstallationTest : public ::testing::Test {
protected:
    void SetUp() override { demo::WriteSampleGame(game()); }
    std::filesystem::path game() const { return dir.path() / "game"; }
    std::filesystem::path archive(std::size_t entry) const { return game() / demo::kSampleArchiveNames[entry]; }
    std::filesystem::path out() {
        std::filesystem::create_directories(dir.path() / "out");
        return dir.path() / "out";
    }

    TempDir dir;
};

TEST_F(DamagedInstallationTest, ReadersSurviveEveryTruncation) {
    // Every archive of Base (12-byte headers) and V3 (20-byte headers,
    // hidden palettes), cut at every record boundary and a byte after it for
    // the index files, and at every 5th byte of the data files.
    for (std::size_t entry : {0u, 1u, 2u, 3u, 8u, 9u, 10u, 11u}) {
        const auto path = archive(entry);
        const auto whole = test::ReadBytes(path);
        std::set<std::size_t> cuts = {0, 1, whole.size() - 1};
        const std::size_t record = entry % 4 == 0 ? kIndexRecordSize : (entry % 4 == 2 ? kAnimationInfoSize : 0);
        if (record != 0) {
            // Index files: the boundaries of the records the sample uses.
            const std::size_t first = whole.size() > 64 * record ? whole.size() - 64 * record : 0;
            for (std::size_t at = first; at < whole.size(); at += record) {
                cuts.insert(at);
                cuts.insert(at + 1);
            }
        } else {
            for (std::size_t at = 0; at < whole.size(); at += std::max<std::size_t>(5, whole.size() / 100)) cuts.insert(at);
        }
        for (std::size_t cut : cuts) {
            std::ofstream(path, std::ios::binary | std::ios::trunc)
                .write(reinterpret_cast<const char*>(whole.data()), static_cast<std::streamsize>(cut));
            ASSERT_NO_THROW(ReadEverything(game())) << path.filename() << " cut at " << cut;
        }
        demo::WriteFile(path, whole);
    }
}

TEST_F(DamagedInstallationTest, FieldsAtTheirExtremesEndCleanly) {
    const std::uint32_t values[] = {0, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u};
    struct Field {
        const char* name;
        std::size_t entry;
        std::uint64_t offset;  // of the field in the file
        std::size_t size;
    };
    // Record 4 of the Ex picture index is a map tile; record 0 of the Ex
    // animation index is its first animation, whose first sequence header
    // and frame follow at offset 0 of the data file.
    const Field fields[] = {
        {"picture dataOffset", 4, 4 * 40 + 4, 4},   {"picture dataLength", 4, 4 * 40 + 8, 4},
        {"picture offsetX", 4, 4 * 40 + 12, 4},     {"picture width", 4, 4 * 40 + 20, 4},
        {"picture height", 4, 4 * 40 + 24, 4},      {"animation dataOffset", 6, 4, 4},
        {"animation sequenceCount", 6, 8, 2},       {"sequence cycle", 7, 4, 4},
        {"sequence frameCount", 7, 8, 4},           {"frame pictureNumber", 7, 12, 4},
    };
    for (const auto& field : fields) {
        for (const std::uint32_t value : values) {
            const auto path = archive(field.entry);
            const auto whole = test::ReadBytes(path);
            auto bytes = Le32(value);
            bytes.resize(field.size);
            Patch(path, field.offset, bytes);
            const std::string what = std::string(field.name) + " = " + std::to_string(value);
            ASSERT_NO_THROW(ReadEverything(game())) << what;
            const std::string common = "'" + game().string() + "' --dataset 1 --from 0 --count all --out '" +
                                       out().string() + "'";
            ExpectCleanEnd(RunCli(dir.path(), "export-pictures " + common), what + " (pictures)");
            ExpectCleanEnd(RunCli(dir.path(), "export-pictures " + common + " --gif"), what + " (GIF pictures)");
            ExpectCleanEnd(RunCli(dir.path(), "export-animations " + common + " --direction 0 --action 0"),
                           what + " (animations)");
            ExpectCleanEnd(RunCli(dir.path(), "export-animations " + common + " --direction 0 --action 0 --bmp"),
                           what + " (animation BMPs)");
            demo::WriteFile(path, whole);
        }
    }
}

TEST_F(DamagedInstallationTest, MissingPaletteFolderIsAHintAndExportsStillRun) {
    std::filesystem::remove_all(game() / "BIN" / "PAL");
    const RunResult info = RunCli(dir.path(), "info '" + game().string() + "'");
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_NE(info.out.find("未找到调色板文件"), std::string::npos) << info.out;
    const RunResult run = RunCli(dir.path(), "export-pictures '" + game().string() + "' --dataset 0 --from 0 --count 2 --out '" +
                                                 out().string() + "'");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(out() / "KV0000001.bmp"));
}

TEST_F(DamagedInstallationTest, UnwritableOutputFolderEndsEachFormatWithItsText) {
    const auto blocker = dir.path() / "not-a-folder";
    test::WriteText(blocker, "x");
    const std::string into = " --out '" + (blocker / "sub").string() + "'";
    const struct {
        std::string arguments;
        std::string name;  // the file named in the text
    } cases[] = {
        {"export-pictures '" + game().string() + "' --dataset 0 --from 0 --count 3", "KV0000000.bmp"},
        {"export-pictures '" + game().string() + "' --dataset 0 --from 0 --count 3 --gif", "KV0000000.gif"},
        {"export-animations '" + game().string() + "' --dataset 0 --from 0 --count 3 --direction 0 --action 0",
         "KV02375000.gif"},
        {"export-animations '" + game().string() + "' --dataset 0 --from 0 --count 3 --direction 0 --action 0 --bmp",
         "KV02375000000.bmp"},
    };
    for (const auto& c : cases) {
        const RunResult run = RunCli(dir.path(), c.arguments + into);
        EXPECT_EQ(run.exitCode, 1) << c.arguments << "\n" << run.err;
        // The file with its extension, and the system's reason after it.
        EXPECT_NE(run.err.find("打开文件[" + (blocker / "sub" / c.name).string() + "]失败: Not a directory"),
                  std::string::npos)
            << c.arguments << "\n" << run.err;
    }
}

TEST_F(DamagedInstallationTest, LanguageFollowsLangThenTheLocale) {
    const auto blocker = dir.path() / "not-a-folder";
    test::WriteText(blocker, "x");
    const std::string exportInto = "export-pictures '" + game().string() + "' --dataset 0 --from 0 --count 1 --out '" +
                                   (blocker / "sub").string() + "'";
    const std::string chinese = "保存图片[0]时出错: 打开文件[";
    const std::string traditional = "保存圖片[0]時出錯: 打開文件[";
    const std::string english = "Error saving picture [0]: Opening file [";
    const struct {
        std::string locale, arguments, expected;
    } cases[] = {
        {"zh_CN.UTF-8", exportInto, chinese},
        {"en_US.UTF-8", exportInto, english},
        {"C", exportInto, english},
        {"en_US.UTF-8", "--lang zh " + exportInto, chinese},
        {"zh_TW", exportInto + " --lang en", english},
        {"zh_HK.UTF-8", exportInto, traditional},
        {"zh_TW.UTF-8", "--lang zh " + exportInto, traditional},
        {"zh_TW.UTF-8", "--lang zh-Hans " + exportInto, chinese},
        {"en_US.UTF-8", exportInto + " --lang=zh-hant", traditional},
        {"zh_CN.UTF-8", "--lang=EN " + exportInto, english},
    };
    for (const auto& c : cases) {
        const RunResult run = RunCli(dir.path(), c.arguments, "", c.locale);
        EXPECT_EQ(run.exitCode, 1) << c.locale << " " << c.arguments;
        EXPECT_EQ(run.err.rfind(c.expected, 0), 0u) << c.locale << " " << c.arguments << "\n" << run.err;
    }
    // The summary and the help speak the language too; a language the
    // program does not know is a usage error.
    const RunResult info = RunCli(dir.path(), "info --lang en '" + game().string() + "'", "", "zh_CN.UTF-8");
    EXPECT_NE(info.out.find("palettes:"), std::string::npos) << info.out;
    const RunResult help = RunCli(dir.path(), "--help", "", "zh_CN.UTF-8");
    EXPECT_NE(help.out.find("用法:"), std::string::npos) << help.out;
    EXPECT_EQ(RunCli(dir.path(), "--lang fr info '" + game().string() + "'").exitCode, 2);
}

TEST_F(DamagedInstallationTest, FullDiskEndsTheBatchAndKeepsTheFilesBeforeIt) {
    // A file-size limit of 6 KiB: the first pictures fit, a larger one does not.
    const RunResult run = RunCli(dir.path(),
                                 "export-pictures '" + game().string() + "' --dataset 0 --from 10 --count all --out '" +
                                     out().string() + "'",
                                 "&& ulimit -f 12");
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_FALSE(run.err.empty());
    std::size_t complete = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out())) {
        const auto bytes = test::ReadBytes(entry.path());
        ASSERT_GE(bytes.size(), 6u);
        std::uint32_t declared = 0;
        std::memcpy(&declared, bytes.data() + 2, 4);
        if (declared == bytes.size()) {
            ++complete;
        } else {
            EXPECT_NE(run.err.find(entry.path().stem().string()), std::string::npos)
                << "only the file being written when the disk filled may be short: " << entry.path();
        }
    }
    EXPECT_GE(complete, 1u) << "the files before the failure are whole";
}

}  // namespace
}  // namespace kavelo
