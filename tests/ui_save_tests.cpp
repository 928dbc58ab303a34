/*
 * Drives the save dialog and the batches behind the two pages, and compares the files they write
 * with those of the command line export for the same choice. A test opens a sample game, shows a
 * picture or an animation, installs the answers for the coming dialog, presses Save and calls
 * FinishBatch() before it looks at files, boxes or status texts. The dialogs and the progress
 * window are fakes that record what they were given in the fixture; one test at the end uses the
 * real progress window. The helpers read whole folders into sorted maps, so the comparison does
 * not depend on directory order.
 */
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <map>
#include <sstream>

#include "export_command.h"
#include "message_table.h"
#include "save_dlg.h"
#include "ui_anim_fixture.h"

namespace kavelo::test {
namespace {

using namespace ui::save_names;

// The progress window a batch opens, as the test sees it.
struct ProgressLog {
    bool opened = false;
    std::string text;
    int total = 0;
    std::vector<int> reports;  // done, at each report
    // Compared with the number of reports, not with the number of files, which may be higher when
    // the batch runs ahead.
    std::size_t cancelAfter = 0;  // reports after which the user cancels; 0: never
};

// Keeps nothing itself: it writes into a log owned by SaveDialogs, so the test can still read the
// reports after the batch has destroyed its progress object.
class FakeProgress : public widgets::Progress {
public:
    explicit FakeProgress(ProgressLog& log) : log_(log) {}
    void SetProgress(int done, int) override { log_.reports.push_back(done); }
    // With cancelAfter = 3 the answer is false after two reports and true from the third on, and
    // it stays true, as a real cancel would.
    bool Cancelled() override { return log_.cancelAfter > 0 && log_.reports.size() >= log_.cancelAfter; }

private:
    ProgressLog& log_;
};

class SaveDialogs : public FakeDialogs {
public:
    // The caller owns the returned object; the log stays here. The reports are not cleared, so a
    // test that runs several batches resets progress itself before each one.
    std::unique_ptr<widgets::Progress> BeginProgress(QWidget*, const std::string& text, int total) override {
        progress.opened = true;
        progress.text = text;
        progress.total = total;
        return std::make_unique<FakeProgress>(progress);
    }
    ProgressLog progress;
};

// Every file of a folder with its bytes.
std::map<std::string, std::vector<std::uint8_t>> FilesIn(const std::filesystem::path& folder) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    // A missing folder counts as an empty one, because directory_iterator would throw for it.
    if (!std::filesystem::exists(folder)) return files;
    // The iterator's order is unspecified; the map sorts by file name. That is why NamesIn() can
    // be compared as a list and its front() is the smallest name.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = ReadBytes(entry.path());
    return files;
}
std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : FilesIn(folder)) names.push_back(name);
    return names;
}

// The same files under the same names, byte for byte.
void ExpectSameFiles(const std::filesystem::path& ours, const std::filesystem::path& theirs, const std::string& what) {
    const auto a = FilesIn(ours), b = FilesIn(theirs);
    EXPECT_EQ(NamesIn(ours), NamesIn(theirs)) << what;
    // Two empty folders would compare as equal, so a case in which neither side wrote anything
    // must fail here.
    EXPECT_FALSE(a.empty()) << what;
    for (const auto& [name, bytes] : a) {
        // A name missing on the other side was already reported by the comparison of names. The
        // bytes are compared as a plain truth value, so a failure prints the file's name and not
        // its content.
        const auto other = b.find(name);
        if (other != b.end()) {
            EXPECT_TRUE(bytes == other->second) << what << ": " << name << " differs";
        }
    }
}

class SaveTest : public AnimSheetTest {
protected:
    // Used in two directions: as the input for a dialog and, in opened, as the record of what a
    // dialog showed. The format is not recorded and keeps its 0 there.
    struct Answer {
        std::string folder;
        std::string prefix;
        std::string count;
        bool gif = false;
        int format = 0;  // entry of the "或保存為" list; 0: "(無)"
    };
    // What the user enters in the next save dialogs before pressing "保存";
    // remembers what each dialog showed when it opened.
    void AnswerSaveDialog(const Answer& answer) {
        // The answer is captured by value because callers pass temporaries, and the handler stays
        // installed for every later dialog until it is replaced. The fields are read before they
        // are overwritten, otherwise opened would hold the test's own input. Save is clicked last,
        // as it may close the dialog.
        fake.onDialog = [this, answer](QDialog& dialog) {
            opened.push_back({TextOf(dialog, kFolder), TextOf(dialog, kPrefix), TextOf(dialog, kCount),
                              At<QCheckBox>(dialog, kGif)->isChecked()});
            SetText(dialog, kFolder, answer.folder);
            SetText(dialog, kPrefix, answer.prefix);
            SetText(dialog, kCount, answer.count);
            At<QCheckBox>(dialog, kGif)->setChecked(answer.gif);
            Choose(dialog, kFormat, answer.format);
            Click(dialog, kSave);
        };
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& box : fake.boxes) texts.push_back(box.text);
        return texts;
    }
    void ShowPicture(int set, int number) {
        ui::CGraphicPage& page = PicturePage();
        Choose(page, ui::picture_names::kDataSets, set);
        TypeAndEnter(page, ui::picture_names::kNumber, std::to_string(number));
    }
    // Shows an animation the way a user would: the data set is chosen first, since the number,
    // direction and action are then looked up in it.
    void PlayAnimation(int set, int number, int direction, int action) {
        ui::CAnimPage& page = AnimationPage();
        Choose(page, ui::animation_names::kDataSets, set);
        // The first request of a record sets the ranges the values are kept in.
        Ask(number, 0, 0);
        Ask(number, direction, action);
    }

    // Declared before scopedFake, which refers to it, and so destroyed after it.
    SaveDialogs fake;
    widgets::ScopedDialogs scopedFake{fake};
    std::vector<Answer> opened;
    // Just paths, built from the base class's folder, which exists by then. Tests create the
    // folders they need, and one checks that ours was never created.
    std::filesystem::path ours = dir.path() / "ours";
    std::filesystem::path theirs = dir.path() / "theirs";
};

// Covers both sides of each limit, 0 and 1, 5000 and 5001, and tells input that is a number out of
// range (-3) from input that is no integer (empty, x1), as the two give different messages.
TEST_F(SaveTest, CountMustBeAnIntegerFrom1To5000AndConfirmingCompletesFolderAndPrefix) {
    KAVELO_SKIP_ON_WINDOWS("its folders are POSIX paths");
    const std::string range = "请输入一个介于 1 和 5000 之间的整数。";
    const struct {
        std::string count, folder, prefix;
        std::string message;  // empty: accepted
        std::string storedFolder, storedPrefix;
    } cases[] = {
        {"0", "/out", "", range, "", ""},
        {"5001", "/out", "", range, "", ""},
        {"-3", "/out", "", range, "", ""},
        {"", "/out", "", "请输入一个整数。", "", ""},
        {"x1", "/out", "", "请输入一个整数。", "", ""},
        {"1", "/out", "", "", "/out/", "KV"},
        {"5000", "/out/", "ab", "", "/out/", "ab"},
        {"12", "", "", "", "", "KV"},
    };
    for (const auto& c : cases) {
        fake.boxes.clear();
        ui::CSaveDlg dialog;
        bool ended = false;
        // Captures by reference are fine here, as the handler runs inside Run(), while the locals
        // of this turn still exist. It is replaced on the next turn.
        fake.onDialog = [&](QDialog& shown) {
            EXPECT_EQ(TextOf(shown, kCount), "1");
            SetText(shown, kCount, c.count);
            SetText(shown, kFolder, c.folder);
            SetText(shown, kPrefix, c.prefix);
            Click(shown, kSave);
            // Read right after the click: a refused count leaves the dialog open with its fields,
            // an accepted one closes it.
            ended = !shown.isVisible();
        };
        const bool result = dialog.Run();
        EXPECT_EQ(Boxes(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message})
            << "count '" << c.count << "'";
        EXPECT_EQ(ended, c.message.empty()) << c.count;
        // Refused rows end here, so their storedFolder and storedPrefix are never compared.
        if (!c.message.empty()) continue;
        EXPECT_TRUE(result);
        EXPECT_EQ(dialog.count, std::stoi(c.count));
        // A separator is added to "/out" but not doubled in "/out/", and an empty folder stays
        // empty instead of becoming "/". An empty prefix is stored as "KV".
        EXPECT_EQ(dialog.folder, c.storedFolder);
        EXPECT_EQ(dialog.prefix, c.storedPrefix);
    }
}

TEST_F(SaveTest, SaveToProposesFolderAndPrefixAndKeepsTheChosenFolder) {
    // The file dialog returns a file path, of which only the folder is kept: "/pics/any.name"
    // gives "/pics" and "/any.name" gives "/". A name without a separator is taken whole. After a
    // cancel the old folder stays, but is shown with its separator.
    const struct {
        std::optional<std::string> chosen;
        std::string prefix;
        std::string proposed, folder, prefixShown;
    } cases[] = {
        {"/pics/any.name", "ab", "/out/ab", "/pics", "ab"},
        {"/pics/any.name", "", "/out/KV", "/pics", "KV"},
        {"any.name", "ab", "/out/ab", "any.name", "ab"},
        {"/any.name", "ab", "/out/ab", "/", "ab"},
        {std::nullopt, "ab", "/out/ab", "/out/", "ab"},  // cancelled
    };
    for (const auto& c : cases) {
        fake.fileStarts.clear();
        fake.fileAnswer = c.chosen;
        ui::CSaveDlg dialog;
        dialog.folder = "/out";
        dialog.prefix = c.prefix;
        fake.onDialog = [&](QDialog& shown) {
            // Choosing a folder must not end the save dialog, so it is still visible and its
            // fields can be checked before Save is clicked.
            Click(shown, kChooseFolder);
            EXPECT_TRUE(shown.isVisible());
            EXPECT_EQ(TextOf(shown, kFolder), c.folder);
            EXPECT_EQ(TextOf(shown, kPrefix), c.prefixShown);
            Click(shown, kSave);
        };
        EXPECT_TRUE(dialog.Run());
        // Exactly one file dialog opens, at folder, separator and prefix joined. An empty prefix
        // has already become "KV" at that point.
        EXPECT_EQ(fake.fileStarts, std::vector<std::string>{c.proposed});
        // Every row has a folder that is not empty, so back() is valid. The root "/" already ends
        // in a separator and must not become "//".
        EXPECT_EQ(dialog.folder, c.folder.back() == '/' ? c.folder : c.folder + "/");
    }
}

TEST_F(SaveTest, DialogIsCaptionedSaveAndSaysNumbersAreAppended) {
    ui::CSaveDlg dialog;
    std::string caption;
    std::vector<std::string> labels;
    fake.onDialog = [&](QDialog& shown) {
        caption = shown.windowTitle().toStdString();
        // The texts are copied while the dialog is open and checked after it has ended. Any label
        // may carry the note, so its place in the layout is free to change.
        for (const auto* label : shown.findChildren<QLabel*>()) labels.push_back(label->text().toStdString());
        Click(shown, kCancel);
    };
    EXPECT_FALSE(dialog.Run());
    EXPECT_EQ(caption, "保存");
    EXPECT_NE(std::find(labels.begin(), labels.end(), "(后面会自动加上数字)"), labels.end());
}

TEST_F(SaveTest, EachPageKeepsItsOwnSettingsAndCountStartsAtOneEveryTime) {
    demo::WriteSampleGame(dir.path());
    Open(dir.folder());
    // Both pages need something on display: without it Save shows a message and opens no dialog,
    // and opened would stay empty.
    ShowPicture(0, 0);
    PlayAnimation(1, 0, 0, 0);
    const std::string folder = ours.string();
    std::filesystem::create_directories(ours);

    // The second page starts with GIF ticked, the first without. The answer repeats that state, so
    // the box must look the same at both presses.
    const struct {
        int tab;
        bool gifFirst;
    } pages[] = {{1, false}, {2, true}};
    for (const auto& p : pages) {
        opened.clear();
        AnswerSaveDialog({folder, "", "1", p.gifFirst});
        // The first press records the initial settings, the second what the first one confirmed.
        // As the picture page goes first, the empty folder then found on the animation page shows
        // that the two do not share settings.
        for (int press = 0; press < 2; ++press) {
            ShowTab(p.tab);
            if (p.tab == 1)
                Click(sheet->picturePage(), ui::picture_names::kSave);
            else
                Click(sheet->animationPage(), ui::animation_names::kSave);
            // Save is disabled while a batch runs, so the second press would do nothing without
            // this wait.
            FinishBatch();
        }
        ASSERT_EQ(opened.size(), 2u);
        // First: the page's initial settings, the empty prefix shown as the
        // "KV" the files get. Then: what was confirmed, the folder with its
        // separator.
        EXPECT_EQ(opened[0].folder, "");
        EXPECT_EQ(opened[0].prefix, "KV");
        EXPECT_EQ(opened[0].count, "1");
        EXPECT_EQ(opened[0].gif, p.gifFirst) << "page " << p.tab;
        EXPECT_EQ(opened[1].folder, folder + "/");
        EXPECT_EQ(opened[1].prefix, "KV");
        EXPECT_EQ(opened[1].count, "1");
    }
    EXPECT_EQ(sheet->picturePage().saveSettings().prefix, "KV");
    EXPECT_EQ(sheet->animationPage().saveSettings().gif, 1);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SaveTest, NothingOnDisplayIsSaidAndNothingIsWritten) {
    demo::WriteSampleGame(dir.path());
    Open(dir.folder());
    // Installed although no dialog is expected. Should one open, it would be answered and leave
    // its traces in dialogNames and in the folder, both checked at the end.
    AnswerSaveDialog({ours.string(), "KV", "3", false});
    ui::CGraphicPage& pictures = PicturePage();
    ui::CAnimPage& animations = AnimationPage();
    // After a failed load.
    for (const bool failed : {true}) {
        if (failed) {
            fake.boxes.clear();
            ShowPicture(0, 12);  // damaged
            ASSERT_FALSE(pictures.view()->HasPicture());
            PlayAnimation(0, 0, 7, 2);  // no such sequence
            ASSERT_EQ(animations.frameIndex(), -1);
            // The failed loads may have put up boxes of their own; they are dropped so that the
            // list below holds just what the two Save buttons said.
            fake.boxes.clear();
        }
        ShowTab(1);
        Click(pictures, ui::picture_names::kSave);
        FinishBatch();
        ShowTab(2);
        Click(animations, ui::animation_names::kSave);
        FinishBatch();
        EXPECT_EQ(Boxes(), (std::vector<std::string>{"没有可保存的图片", "没有可保存的动画"})) << failed;
        fake.boxes.clear();
    }
    EXPECT_TRUE(fake.dialogNames.empty());
    EXPECT_FALSE(std::filesystem::exists(ours));
}

TEST_F(SaveTest, PictureBatchWritesWhatTheCommandLineWrites) {
    demo::WriteSampleGame(dir.path());
    // Each row is exported twice, by the window and by the command line. A row with a format must
    // name the same one in cliFormat, such as 1 and "png". The chooseAfter row shows picture 4 of
    // set 2 and then picks set 0, so both sides must start at picture 0 of set 0.
    const struct {
        int set, number, count;
        bool gif;
        int chooseAfter;      // another edition chosen before saving, or -1
        std::string failure;  // shown at the end, or empty
        int format = 0;       // entry of the "或保存為" list
        const char* cliFormat = "";
    } cases[] = {
        {0, 0, 5, false, -1, ""},
        {2, 7, 3, true, -1, ""},   // own palettes
        {2, 4, 5, false, 0, ""},   // another edition shows its picture 0: the batch starts there
        // Picture 12 is damaged: which picture, the reader's text, the files before it.
        {1, 11, 5, false, -1, "保存图片[12]时出错: 解码错误:偏移[4]。此前已向%1写入1个文件。"},
        {3, 2, 3, true, -1, "", 1, "png"},         // the list wins over the check box
    };
    int k = 0;
    for (const auto& c : cases) {
        // The old sheet goes first, so settings confirmed in one case cannot show up in the next.
        sheet.reset();
        fake.boxes.clear();
        Open(dir.folder());
        // The two names are initialised from left to right, so both use the same k and the
        // increment comes after. This is why the label below says k - 1.
        const auto a = ours / std::to_string(k), b = theirs / std::to_string(k++);
        std::filesystem::create_directories(a);
        std::filesystem::create_directories(b);
        ShowPicture(c.set, c.number);
        ASSERT_EQ(sheet->picturePage().currentNumber(), c.number);
        if (c.chooseAfter >= 0) Choose(sheet->picturePage(), ui::picture_names::kDataSets, c.chooseAfter);
        AnswerSaveDialog({a.string(), "KV", std::to_string(c.count), c.gif, c.format});
        Click(sheet->picturePage(), ui::picture_names::kSave);
        FinishBatch();
        const std::string folder = a.string() + "/";
        // The %1 in the expected text stands for the folder with its separator. In the damaged
        // case the batch begins at picture 11 and fails at 12, so one file has been written.
        EXPECT_EQ(Boxes(), c.failure.empty() ? std::vector<std::string>{}
                                             : std::vector<std::string>{FillMessage(c.failure, {folder})});
        if (!fake.boxes.empty()) {
        } else {
            // A batch that ran to its end says so without a box.
            EXPECT_EQ(sheet->picturePage().view()->StatusText(),
                      "已向" + folder + "写入" + std::to_string(NamesIn(a).size()) + "个文件");
        }

        cli::ExportPicturesOptions options;
        options.gameFolder = dir.folder();
        options.dataset = c.chooseAfter >= 0 ? c.chooseAfter : c.set;
        options.from = c.chooseAfter >= 0 ? 0 : c.number;
        options.count = std::to_string(c.count);
        // A chosen format overrules the check box, so the command line must not be given both: the
        // last row has gif set and still asks for "png" alone.
        options.gif = c.format == 0 && c.gif;
        options.format = c.cliFormat;
        options.out = b.string();
        std::ostringstream out, err;
        // The result is not looked at, because in the damaged case the command fails as well. What
        // counts is that both left the same files behind.
        cli::RunExportPictures(options, out, err, false);
        ExpectSameFiles(a, b, "case " + std::to_string(k - 1));
    }
}

TEST_F(SaveTest, AnimationBatchWritesWhatTheCommandLineWrites) {
    KAVELO_SKIP_ON_WINDOWS("under wine the animation's timer runs while the save dialog is open");
    demo::WriteSampleGame(dir.path());
    // As for pictures, but the format numbers belong to this page's own list: 1 is "apng", 2 "png"
    // and 3 "sheet". With format 0 the check box decides between GIF and BMP.
    const struct {
        int set, number, direction, action, count;
        bool gif;
        int chooseAfter;
        int format = 0;  // entry of the "或保存為" list
        const char* cliFormat = "";
    } cases[] = {
        {0, 0, 0, 0, 4, true, -1},  // Base: records from 2375
        {2, 0, 5, 1, 4, false, -1},  // mirrored, hidden palettes; one BMP per run
        {3, 1, 2, 5, 3, true, -1},
        {1, 2, 0, 0, 2, true, 0},   // another edition plays its animation 0: the batch starts there
        {2, 0, 5, 1, 2, true, -1, 1, "apng"},
        {0, 1, 3, 5, 2, false, -1, 2, "png"},
        {3, 0, 1, 1, 2, false, -1, 3, "sheet"},
    };
    int k = 0;
    for (const auto& c : cases) {
        sheet.reset();
        Open(dir.folder());
        const auto a = ours / std::to_string(k), b = theirs / std::to_string(k++);
        std::filesystem::create_directories(a);
        std::filesystem::create_directories(b);
        PlayAnimation(c.set, c.number, c.direction, c.action);
        // Makes sure the animation was found and stands at its first frame. An index of -1 would
        // mean that nothing is on display and Save would refuse.
        ASSERT_EQ(sheet->animationPage().frameIndex(), 0);
        if (c.chooseAfter >= 0) Choose(sheet->animationPage(), ui::animation_names::kDataSets, c.chooseAfter);
        AnswerSaveDialog({a.string(), "KV", std::to_string(c.count), c.gif, c.format});
        Click(sheet->animationPage(), ui::animation_names::kSave);
        FinishBatch();
        EXPECT_TRUE(Boxes().empty());

        if (c.chooseAfter >= 0) {
            ASSERT_EQ(sheet->animationPage().frameIndex(), 0);
        }
        cli::ExportAnimationsOptions options;
        options.gameFolder = dir.folder();
        options.dataset = c.chooseAfter >= 0 ? c.chooseAfter : c.set;
        options.from = c.chooseAfter >= 0 ? 0 : c.number;
        options.count = std::to_string(c.count);
        options.direction = c.direction;
        options.action = c.action;
        // The switch is the reverse of the one for pictures: here BMP has to be asked for, so it
        // is set when neither a format nor the GIF box was chosen.
        options.bmp = c.format == 0 && !c.gif;
        options.format = c.cliFormat;
        options.out = b.string();
        std::ostringstream out, err;
        cli::RunExportAnimations(options, out, err, false);
        ExpectSameFiles(a, b, "case " + std::to_string(k - 1));
    }
    // Names: folder, prefix, edition, record, direction, action (and run).
    EXPECT_EQ(NamesIn(ours / "0").front(), "KV02375000.gif");
    // The digits run together: KV, edition 2, record 000, direction 5, action 01, run 000. The
    // record is filled up to three digits but may be longer, as 2375 is in case 0.
    EXPECT_EQ(NamesIn(ours / "1").front(), "KV2000501000.bmp");
    // The "或保存為" list: APNG, PNG per run, sheet and its JSON.
    EXPECT_EQ(NamesIn(ours / "4").front(), "KV2000501.png");
    // Animation 1 of Base is record 2376, since its records begin at 2375; direction 3, action 05
    // and run 000 follow.
    EXPECT_EQ(NamesIn(ours / "5").front(), "KV02376305000.png");
    // Two records with two files each. In the sorted list the JSON comes before the PNG of the
    // same record.
    EXPECT_EQ(NamesIn(ours / "6"),
              (std::vector<std::string>{"KV3000101.json", "KV3000101.png", "KV3001101.json", "KV3001101.png"}));
}

TEST_F(SaveTest, LongBatchShowsProgressAndStopsWhenCancelled) {
    demo::WriteSampleGame(dir.path(), {3, 1200});
    Open(dir.folder());
    ShowPicture(0, 0);
    // The limit lies between 10 and 11: a batch of ten opens no progress window, one of eleven
    // does. The third row cancels after three reports out of a thousand, so there is plenty left
    // to stop.
    const struct {
        int count;
        std::size_t cancelAfter;
        bool progress;
    } cases[] = {
        {10, 0, false},
        {11, 0, true},
        {1000, 3, true},  // the files written before cancelling stay
    };
    int k = 0;
    for (const auto& c : cases) {
        // Clears the reports of the case before. Left in place, they would count towards
        // cancelAfter and cancel the next batch too early.
        fake.progress = {};
        fake.progress.cancelAfter = c.cancelAfter;
        const auto folder = ours / std::to_string(k++);
        std::filesystem::create_directories(folder);
        AnswerSaveDialog({folder.string(), "KV", std::to_string(c.count), false});
        Click(sheet->picturePage(), ui::picture_names::kSave);
        // The window goes on while the batch runs, and no second batch
        // starts. (A batch may be over before the click returns.)
        if (sheet->batches().running()) {
            // One batch blocks Save on both pages, not just on the page that started it.
            EXPECT_FALSE(Control(sheet->picturePage(), ui::picture_names::kSave)->isEnabled());
            EXPECT_FALSE(Control(sheet->animationPage(), ui::animation_names::kSave)->isEnabled());
        }
        FinishBatch();
        EXPECT_TRUE(Control(sheet->picturePage(), ui::picture_names::kSave)->isEnabled());
        EXPECT_EQ(fake.progress.opened, c.progress) << c.count;
        const std::size_t files = NamesIn(folder).size();
        const std::string shown = "已向" + folder.string() + "/写入" + std::to_string(files) + "个文件";
        if (c.cancelAfter == 0) {
            EXPECT_EQ(files, static_cast<std::size_t>(c.count));
            EXPECT_EQ(sheet->picturePage().view()->StatusText(), shown);
        } else {
            // The batch runs ahead of the window by a few items at most, and
            // says how many files it left.
            EXPECT_GE(files, c.cancelAfter);
            // A cancelled batch must stop before its end. The exact number depends on timing, so
            // just the two bounds are checked, and the text is compared with the number of files
            // found.
            EXPECT_LT(files, static_cast<std::size_t>(c.count));
            EXPECT_EQ(sheet->picturePage().view()->StatusText(), "已取消: " + shown);
        }
        if (c.progress) {
            EXPECT_EQ(fake.progress.total, c.count);
        }
    }
    EXPECT_TRUE(Boxes().empty());

    // Animations: 12 records of Base in the sample of scale 3.
    fake.progress = {};
    PlayAnimation(0, 0, 1, 1);
    const auto folder = ours / "animations";
    std::filesystem::create_directories(folder);
    // Asks for far more animations than exist. The total must be cut to the 12 records there are,
    // or the progress would end far short of its end.
    AnswerSaveDialog({folder.string(), "KV", "5000", true});
    Click(sheet->animationPage(), ui::animation_names::kSave);
    FinishBatch();
    EXPECT_TRUE(fake.progress.opened);
    EXPECT_EQ(fake.progress.total, 12);
    EXPECT_EQ(fake.progress.reports.back(), 12);
    EXPECT_EQ(NamesIn(folder).size(), 12u);
}

TEST_F(SaveTest, WriteFailureEndsTheBatchWithItsText) {
    demo::WriteSampleGame(dir.path());
    Open(dir.folder());
    // An animation has to be on display for Save to open its dialog at all.
    PlayAnimation(1, 0, 0, 0);
    // A missing folder is created; one below a file cannot be.
    test::WriteText(dir.path() / "file", "not a folder");
    // The parent is an ordinary file, so creating the folder fails, and with it the opening of the
    // first output file.
    const auto blocked = dir.path() / "file" / "such";
    AnswerSaveDialog({blocked.string(), "KV", "3", false});
    Click(sheet->animationPage(), ui::animation_names::kSave);
    FinishBatch();
    ASSERT_EQ(fake.boxes.size(), 1u);
    // The text puts together the animation, the full path of the file, the system's reason and how
    // much was done before. The path has its separator added, and the count is 0 because the first
    // file already fails.
    EXPECT_EQ(fake.boxes[0].text, "保存动画[ID=0, 方向=0, 动作=0]时出错: 打开文件[" + blocked.string() +
                                      "/KV1000000000.bmp]失败: Not a directory。此前已向" + blocked.string() +
                                      "/写入0个文件。");
}

TEST(SaveProgressWindowTest, ShowsHowFarTheBatchIsAndHearsItsCancelButton) {
    QWidget owner;
    owner.show();
    widgets::QtDialogs real;
    auto progress = real.BeginProgress(&owner, "正在保存图片...", 20);
    ASSERT_NE(progress, nullptr);
    // The window is looked up among the owner's children, so it has to be created with the owner
    // as its parent, and at once, even though it is still hidden.
    const auto windows = owner.findChildren<QProgressDialog*>();
    ASSERT_EQ(windows.size(), 1);
    QProgressDialog* window = windows.front();
    // A short job ends before its window would be read: it comes only
    // when the job goes on for half a second.
    EXPECT_FALSE(window->isVisible());
    // Started after the window was made, so part of the half second may already be over; the lower
    // bound is therefore 400 ms. The limit of 5 s ends the loop if the window never appears.
    QElapsedTimer clock;
    clock.start();
    while (!window->isVisible() && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(window->isVisible());
    EXPECT_GE(clock.elapsed(), 400);
    EXPECT_EQ(window->labelText().toStdString(), "正在保存图片...");
    progress->SetProgress(3, 20);
    EXPECT_EQ(window->value(), 3);
    EXPECT_EQ(window->maximum(), 20);
    EXPECT_FALSE(progress->Cancelled());
    // The window's own button is pressed, so the check covers the way from a real click to
    // Cancelled().
    QPushButton* cancel = window->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text().toStdString(), "取消");
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_TRUE(progress->Cancelled());
    // Releasing the progress must remove the window immediately: the next line looks for it
    // without letting any events run in between.
    progress.reset();
    EXPECT_TRUE(owner.findChildren<QProgressDialog*>().isEmpty());
}

}  // namespace
}  // namespace kavelo::test
