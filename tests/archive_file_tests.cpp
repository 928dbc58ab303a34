// The archive file class on each platform (pread, or ReadFile with an
// OVERLAPPED offset): positional reads from several threads, short reads at
// the end, a file that shrinks and grows under the reader, and a read the
// system refuses, which must be an error and never read as zeros.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <thread>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include "archive_error.h"
#include "archive_file.h"
#include "native_path.h"
#include "path_match.h"
#include "test_support.h"

namespace kavelo {
namespace {

// Byte i of a pattern file: distinct for neighbouring offsets and for
// offsets a multiple of 256 apart.
std::uint8_t PatternByte(std::uint64_t i) { return static_cast<std::uint8_t>((i * 131u + (i >> 8)) & 0xFF); }

std::vector<std::uint8_t> Pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = PatternByte(i);
    return bytes;
}

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(ArchiveFileTest, ThreadsReadTheirOwnOffsetsOfOneOpenFile) {
    test::TempDir dir;
    constexpr std::size_t kSize = 3 * 1024 * 1024 + 17;
    const auto bytes = Pattern(kSize);
    WriteFile(dir.path() / "big.bin", bytes);
    ArchiveFile file;
    ASSERT_TRUE(file.Open(dir.path() / "big.bin"));
    EXPECT_EQ(file.Length(), kSize);

    // Each thread walks the file with its own stride and read size, through
    // both ReadAt and the thread's read-ahead window; a shared position
    // anywhere would hand one thread another's bytes.
    constexpr int kThreads = 6;
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const std::size_t size = 1 + static_cast<std::size_t>(t) * 997;
            std::vector<std::uint8_t> got(size);
            for (std::uint64_t at = static_cast<std::uint64_t>(t) * 13; at < kSize; at += 7919 + t * 101) {
                const std::size_t n = (t % 2 == 0) ? file.ReadAt(at, got.data(), size) : file.ReadNear(at, got.data(), size);
                const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, kSize - at));
                if (n != want || !std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(n), bytes.begin() + static_cast<std::ptrdiff_t>(at)))
                    ++mismatches[static_cast<std::size_t>(t)];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[static_cast<std::size_t>(t)], 0) << "thread " << t;
}

TEST(ArchiveFileTest, ReadsAreShortOnlyAtTheEndOfTheFile) {
    test::TempDir dir;
    constexpr std::size_t kSize = 1000;
    const auto bytes = Pattern(kSize);
    WriteFile(dir.path() / "small.bin", bytes);
    ArchiveFile file;
    ASSERT_TRUE(file.Open(dir.path() / "small.bin"));
    struct Case {
        std::uint64_t position;
        std::size_t size;
        std::size_t expected;
    };
    const Case cases[] = {
        {0, 1000, 1000},   {0, 4096, 1000},        {990, 10, 10},      {990, 64, 10}, {999, 1, 1},
        {1000, 1, 0},      {1000, 0, 0},            {5000, 16, 0},      {0, 0, 0},
        {UINT64_MAX - 4, 8, 0},  // an offset no file reaches is the end, not an error
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> got(c.size + 1, 0xEE);
        EXPECT_EQ(file.ReadAt(c.position, got.data(), c.size), c.expected) << c.position << " +" << c.size;
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(c.expected),
                               bytes.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(c.position, kSize))))
            << c.position << " +" << c.size;
        EXPECT_EQ(got[c.expected], 0xEE) << "wrote past the count at " << c.position;
    }
}

TEST(ArchiveFileTest, AFileThatShrinksAndGrowsUnderTheReaderReadsAsItIsNow) {
    test::TempDir dir;
    const auto path = dir.path() / "changing.bin";
    WriteFile(path, Pattern(64 * 1024));
    ArchiveFile file;
    ASSERT_TRUE(file.Open(path));
    std::vector<std::uint8_t> got(4096);
    // The read-ahead window of this thread holds the old bytes around 0 ...
    ASSERT_EQ(file.ReadNear(0, got.data(), 16), 16u);

    std::filesystem::resize_file(path, 1000);
    EXPECT_EQ(file.Length(), 1000u);
    EXPECT_EQ(file.ReadAt(900, got.data(), got.size()), 100u);
    EXPECT_EQ(file.ReadAt(2000, got.data(), got.size()), 0u);
    // ... a read outside it sees the file as it is now: cut short, no error.
    EXPECT_EQ(file.ReadNear(40000, got.data(), 16), 0u);

    std::filesystem::resize_file(path, 5000);
    EXPECT_EQ(file.Length(), 5000u);
    EXPECT_EQ(file.ReadAt(1000, got.data(), 100), 100u);
    EXPECT_TRUE(std::all_of(got.begin(), got.begin() + 100, [](std::uint8_t b) { return b == 0; }));
}

#ifdef _WIN32
bool UnderWine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}
#endif

// A read the system refuses is an ArchiveError with the system's reason;
// the same file read again where it can be read still works.
TEST(ArchiveFileTest, AReadErrorIsAnErrorNotTheEndOfTheFile) {
#ifdef _WIN32
    if (UnderWine()) {
        // Wine does not enforce byte-range locks on reads; a Unix file that
        // fails to read, seen through wine's Z: drive, goes through the
        // same ReadFile path and its error.
        std::cout << "under wine: the refused read is /proc/self/mem's, not a locked range's\n";
        ArchiveFile file;
        ASSERT_TRUE(file.Open(std::filesystem::path(L"Z:\\proc\\self\\mem")));
        std::vector<std::uint8_t> got(64);
        try {
            file.ReadAt(0, got.data(), got.size());
            ADD_FAILURE() << "the refused read passed";
        } catch (const ArchiveError& error) {
            EXPECT_EQ(error.code(), ArchiveMessage::ReadFailed);
            ASSERT_EQ(error.args().size(), 1u);
            EXPECT_FALSE(error.args()[0].empty());
        }
        return;
    }
    // Another handle locks a stretch of the file: Windows refuses reads
    // there (ERROR_LOCK_VIOLATION), as when the game holds a file locked.
    test::TempDir dir;
    const auto path = dir.path() / "locked.bin";
    WriteFile(path, Pattern(8192));
    const HANDLE locker = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(locker, INVALID_HANDLE_VALUE);
    OVERLAPPED region{};
    region.Offset = 4096;
    ASSERT_TRUE(::LockFileEx(locker, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 4096, 0, &region));
    ArchiveFile file;
    ASSERT_TRUE(file.Open(path));
    const std::uint64_t refused = 4096;
#else
    // /proc/self/mem is a regular file whose unmapped offsets fail to read
    // with EIO: the one read error a test can cause without a bad disk.
    ArchiveFile file;
    ASSERT_TRUE(file.Open("/proc/self/mem"));
    const std::uint64_t refused = 0;
#endif
    std::vector<std::uint8_t> got(64);
    try {
        file.ReadAt(refused, got.data(), got.size());
        ADD_FAILURE() << "the refused read passed";
    } catch (const ArchiveError& error) {
        EXPECT_EQ(error.code(), ArchiveMessage::ReadFailed);
        ASSERT_EQ(error.args().size(), 1u);
        EXPECT_FALSE(error.args()[0].empty());
        EXPECT_NE(std::string(error.what()).find(error.args()[0]), std::string::npos) << error.what();
    }
    EXPECT_THROW(file.ReadNear(refused, got.data(), 8), ArchiveError);
#ifdef _WIN32
    EXPECT_EQ(file.ReadAt(0, got.data(), got.size()), got.size());
    EXPECT_EQ(got[1], PatternByte(1));
    ::UnlockFileEx(locker, 0, 4096, 0, &region);
    ::CloseHandle(locker);
    EXPECT_EQ(file.ReadAt(refused, got.data(), got.size()), got.size());
#endif
}

// Names outside ASCII, with spaces, from UTF-8 text: opened, found by the
// case-blind search and given back as the same UTF-8 text.
TEST(ArchiveFileTest, NamesInChineseWithSpacesOpenAndAreFound) {
    test::TempDir dir;
    const std::string folderName = "游戏 文件夹";
    const std::string fileName = "Graphic_66 图.bin";
    const auto folder = dir.path() / PathFromUtf8(folderName);
    std::filesystem::create_directories(folder);
    WriteFile(folder / PathFromUtf8(fileName), Pattern(100));

    ArchiveFile file;
    ASSERT_TRUE(file.Open(dir.path() / PathFromUtf8(folderName + "/" + fileName)));
    EXPECT_EQ(file.Length(), 100u);
    const auto found = FindNoCase(folder, "graphic_*.BIN", false);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(Utf8FromPath(found->filename()), fileName);
    const auto resolved = ResolveNoCase(dir.path(), PathFromUtf8("游戏 文件夹/GRAPHIC_66 图.bin"));
    ASSERT_TRUE(resolved.has_value());
    EXPECT_EQ(Utf8FromPath(resolved->filename()), fileName);
}

TEST(FolderWriteCheckTest, SaysWhyAFolderCannotTakeFilesAndLeavesNothingBehind) {
    test::TempDir dir;
    const auto writable = dir.path() / PathFromUtf8("输出 文件夹");
    std::filesystem::create_directories(writable);
    EXPECT_EQ(FolderWriteProblem(writable), "");
    EXPECT_TRUE(std::filesystem::is_empty(writable)) << "the probe file stayed";

    // A folder that is not there, and a file where the folder should be.
    EXPECT_NE(FolderWriteProblem(dir.path() / "missing"), "");
    WriteFile(dir.path() / "a file", Pattern(1));
    EXPECT_NE(FolderWriteProblem(dir.path() / "a file"), "");

    // Folders are made with their parents; a file where one should be, or
    // where a parent should be, is no folder.
    EXPECT_FALSE(MakeFolders(writable / "new" / "deeper"));
    EXPECT_TRUE(std::filesystem::is_directory(writable / "new" / "deeper"));
    EXPECT_FALSE(MakeFolders(writable / "new")) << "one that is there already";
    EXPECT_EQ(MakeFolders(dir.path() / "a file"), std::errc::not_a_directory);
    EXPECT_EQ(MakeFolders(dir.path() / "a file" / "below"), std::errc::not_a_directory);
#ifndef _WIN32
    // A folder nobody may create files in, the superuser included.
    EXPECT_NE(FolderWriteProblem("/proc"), "");
#endif
}

}  // namespace
}  // namespace kavelo
