// Writes the seed corpus of every fuzz target from the sample writers:
// kavelo-fuzz-seeds CORPUSDIR
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "picture_writer.h"
#include "run_writer.h"
#include "sample_game.h"
#include "seeds.h"

namespace {

// Writes a sample game to a temporary folder, cuts its archives into fuzz inputs and stores them
// in one corpus folder per target. main reads the archives back from disk, saves the picture and
// settings seeds through Save, then passes the same sample to WriteMoreSeeds. The sample must
// therefore stay in place until that call returns.
void Save(const std::filesystem::path& folder, const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(folder);
    kavelo::demo::WriteFile(folder / name, bytes);
}

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
    using namespace kavelo;
    if (argc != 2) {
        std::fprintf(stderr, "usage: kavelo-fuzz-seeds CORPUSDIR\n");
        return 2;
    }
    const std::filesystem::path corpus = argv[1];
    const auto sample = std::filesystem::temp_directory_path() / "kavelo-fuzz-seed-sample";
    // Clears what an interrupted run may have left, so the seeds come from a fresh sample.
    std::filesystem::remove_all(sample);
    demo::WriteSampleGame(sample);

    // Pictures: every record of every edition as a decoder seed, and each
    // edition's index and data files as a reader seed.
    for (int set = 0; set < 4; ++set) {
        // The archive names come in groups of four per edition, index first and data next: set 2
        // reads entries 8 and 9.
        const auto index = ReadAll(sample / demo::kSampleArchiveNames[static_cast<std::size_t>(4 * set)]);
        const auto data = ReadAll(sample / demo::kSampleArchiveNames[static_cast<std::size_t>(4 * set + 1)]);
        Save(corpus / "picture_reader_fuzz", "edition" + std::to_string(set), fuzz::JoinParts({index, data}));
        // Steps by whole records; a shorter remainder at the end of the index is ignored.
        for (std::size_t at = 0; at + kIndexRecordSize <= index.size(); at += kIndexRecordSize) {
            PictureInfo info;
            std::memcpy(&info, index.data() + at, sizeof info);
            // The offset is tested first so that the subtraction cannot wrap. With 100 data bytes,
            // an offset of 90 and a length of 20 are skipped, since 20 exceeds the 10 bytes left.
            if (info.dataOffset >= data.size() || info.dataLength > data.size() - info.dataOffset) continue;
            std::vector<std::uint8_t> seed(index.begin() + static_cast<std::ptrdiff_t>(at),
                                           index.begin() + static_cast<std::ptrdiff_t>(at + kIndexRecordSize));
            seed.insert(seed.end(), data.begin() + info.dataOffset, data.begin() + info.dataOffset + info.dataLength);
            Save(corpus / "decode_picture_fuzz", "e" + std::to_string(set) + "-" + std::to_string(at / kIndexRecordSize),
                 seed);
        }
    }

    const std::string folder = sample.string() + "/";
    Save(corpus / "settings_fuzz", "crlf", std::vector<std::uint8_t>(folder.begin(), folder.end()));
    const std::string twoLines = folder + "\r\n/elsewhere/\r\n";
    Save(corpus / "settings_fuzz", "two-lines", std::vector<std::uint8_t>(twoLines.begin(), twoLines.end()));

    WriteMoreSeeds(corpus, sample);
    std::filesystem::remove_all(sample);
    return 0;
}
