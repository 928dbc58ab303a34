// The window's readers on other threads (thumbnail workers, batch exports,
// the animation record list, header listings) while the GUI thread changes
// what they read from. Run under ThreadSanitizer too (label "threads").
#include <QElapsedTimer>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "batch.h"
#include "browse_page.h"
#include "sample_game.h"
#include "ui_sheet_fixture.h"
#include "widgets/thumbnail_grid.h"

namespace kavelo::test {
namespace {

using namespace ui::browse_names;

std::size_t FilesIn(const std::filesystem::path& folder) {
    std::size_t count = 0;
    if (std::filesystem::exists(folder))
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}

// Whether this platform lets a test see which files the process holds open.
#ifdef _WIN32
constexpr bool kSeesOpenFiles = false;
#else
constexpr bool kSeesOpenFiles = true;
#endif

// Files of this process open below folder (what /proc says; none where
// there is no /proc).
std::size_t OpenFilesBelow(const std::filesystem::path& folder) {
    const std::string prefix = std::filesystem::canonical(folder).string() + "/";
    std::size_t count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const auto target = std::filesystem::read_symlink(entry.path(), error);
        if (!error && target.string().rfind(prefix, 0) == 0) ++count;
    }
    return count;
}

class ThreadsTest : public SheetTest {
protected:
    void SetUp() override {
        demo::SampleOptions options;
        options.basePictures = 2000;
        demo::WriteSampleGame(first, options);
        // Another folder with the same game.
        std::filesystem::copy(first, second, std::filesystem::copy_options::recursive);
        Open(first.string() + "/");
    }
    widgets::ThumbnailGrid& Grid() { return *sheet->browsePage().grid(); }
    // The browse page on the base edition, every picture selected, its
    // first screen of thumbnails made.
    ui::CBrowsePage& SelectEverything() {
        ShowTab(3);
        ui::CBrowsePage& page = sheet->browsePage();
        Choose(page, kDataSets, 0);
        EXPECT_TRUE(WaitUntil([&] { return Grid().VisibleReady(); }));
        Grid().setFocus();
        QTest::keyClick(&Grid(), Qt::Key_A, Qt::ControlModifier);
        return page;
    }
    std::filesystem::path first = dir.path() / "first";
    std::filesystem::path second = dir.path() / "second";
    std::filesystem::path out = dir.path() / "out";
    FakeDialogs dialogs;
    widgets::ScopedDialogs scoped{dialogs};
};

TEST_F(ThreadsTest, AnotherFolderAppliedWhileThumbnailsAndABatchRunClosesNothingUnderThem) {
    ui::CBrowsePage& page = SelectEverything();
    const std::int32_t selected = page.model().selectedCount();
    ASSERT_GT(selected, 1000);
    // The animation page names its records meanwhile.
    ShowTab(2);
    Choose(sheet->animationPage(), ui::animation_names::kDataSets, 0);
    ShowTab(3);

    // The same batch run alone, to compare with.
    auto alone = page.model().SelectionBatch({(dir.path() / "alone").string() + "/", "T", ExportFormat::Bmp, 1});
    ASSERT_TRUE(alone);

    // Thumbnails further on are being made, and the batch has started
    // (it cannot have got far: the GUI thread has not taken its reports).
    page.ExportSelection({out.string() + "/", "T", 0, 0});
    ASSERT_TRUE(sheet->batches().running());
    Grid().verticalScrollBar()->setValue(Grid().verticalScrollBar()->maximum() / 2);
    QCoreApplication::processEvents();
    sheet->settingsPage().ApplyFolder(second.string() + "/");
    // The batch holds the first folder's files open.
    if (kSeesOpenFiles) {
        EXPECT_GT(OpenFilesBelow(first), 0u);
    }
    DeliverPosted();

    // The batch read on from the first folder to its end (a damaged
    // picture of the sample ends it), as it does alone.
    FinishBatch();
    const BatchResult expected = ExportPictures(*alone, nullptr, sheet->archiveTable(), sheet->globalPalette());
    ASSERT_FALSE(expected.failure.empty());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text.rfind("保存图片[" + std::to_string(*expected.failedItem) + "]时出错: " + expected.failure, 0), 0u)
        << dialogs.boxes[0].text;
    EXPECT_EQ(FilesIn(out), static_cast<std::size_t>(expected.filesWritten));
    EXPECT_GT(expected.filesWritten, 1000);
    // Nothing holds the first folder's files any more; the second's are open
    // and the pages show them.
    EXPECT_TRUE(WaitUntil([&] { return OpenFilesBelow(first) == 0; }));
    if (kSeesOpenFiles) {
        EXPECT_GT(OpenFilesBelow(second), 0u);
    }
    Choose(page, kDataSets, 0);
    EXPECT_TRUE(WaitUntil([&] { return Grid().VisibleReady(); }));
    EXPECT_EQ(TextOf(page, kCount), std::to_string(selected));
}

TEST_F(ThreadsTest, ClosingTheWindowStopsARunningBatchAndKeepsItsFiles) {
    ui::CBrowsePage& page = SelectEverything();
    const std::int32_t selected = page.model().selectedCount();
    page.ExportSelection({out.string() + "/", "T", 0, 0});
    ASSERT_TRUE(sheet->batches().running());
    // Nothing told, nothing waited for: the window goes at once.
    sheet.reset();
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_LT(FilesIn(out), static_cast<std::size_t>(selected));
    EXPECT_EQ(OpenFilesBelow(first), 0u);
}

}  // namespace
}  // namespace kavelo::test
