/*
 * Registers and runs the two commands that write a range of pictures or animations from a game
 * installation to image files. Validators refuse bad values while the command line is parsed, and
 * the Run functions check count, dataset and first number again before they open the game. Each
 * then makes sure of the archives and the palette, counts the items of the edition and fills a
 * batch, with a filter if --where was given. The export call works through the batch and may draw
 * a progress line; Finish turns its result into the summary and the exit code.
 */
#include "export_command.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <limits>
#include <thread>

#include "native_path.h"
#include "animation.h"
#include "archive_error.h"
#include "batch.h"
#include "catalogue.h"
#include "cli_texts.h"
#include "compare_error.h"
#include "comparison.h"
#include "comparison_side.h"
#include "open_game.h"
#include "palette_files.h"
#include "picture_fields.h"
#include "picture_reader.h"
#include "where_option.h"

namespace kavelo::cli {

namespace {

constexpr const char* kAllItems = "all";

// The progress line on a terminal: one line on stderr rewritten in place,
// at most ten times a second, erased when the batch ends.
class ProgressLine : public BatchProgress {
public:
    // what: the progress text with %1 for done and %2 for the total.
    ProgressLine(std::ostream& err, std::string what) : err_(err), what_(std::move(what)) {}
    ~ProgressLine() override { Clear(); }

    // Erases the line, so that what follows starts on a clean line.
    void Clear() {
        // The carriage return goes to the first column and ESC [2K erases the whole line. The
        // check on shown_ keeps these bytes out of err when no progress was drawn, and it makes a
        // second call, such as the destructor's, do nothing.
        if (shown_) err_ << "\r\x1b[2K" << std::flush;
        shown_ = false;
    }

    // Draws the first call and the one where done reaches total, whatever the time; others only
    // when 100 ms have passed since the last drawing. Calls at 0, 40 and 120 ms thus draw the
    // first and the third. last_ has a meaning only once shown_ is true, so shown_ is tested
    // first.
    void progress(std::int32_t done, std::int32_t total) override {
        const auto now = std::chrono::steady_clock::now();
        if (shown_ && done < total && now - last_ < std::chrono::milliseconds(100)) return;
        last_ = now;
        shown_ = true;
        // The text overwrites the former one without erasing it, which works as long as done does
        // not fall and the text gets no shorter. No line break follows, hence the flush.
        err_ << '\r' << FillMessage(what_, {std::to_string(done), std::to_string(total)}) << std::flush;
    }
    bool cancelled() override { return false; }

private:
    std::ostream& err_;
    std::string what_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point last_{};
};

// The global palette as the settings page loads it: the named file, or the
// first in sorted order. False, with a message, when the named one fails.
bool LoadGlobalPalette(OpenGame& open, const std::string& name, std::ostream& err) {
    // Called before LoadPalette and also without a name: it is handed open.global too, and without
    // a name no other step here could fill it.
    const auto names = ListPalettes(open.game, open.global);
    if (!name.empty()) {
        if (!LoadPalette(open.game, name, open.global)) {
            err << kProgramName << ": " << Say("无法加载调色板%1", "無法加載調色板%1", "cannot load the palette %1", {name}) << '\n';
            PrintHints(open.game, err);
            return false;
        }
    } else if (names.empty()) {
        // Without any palette file the export still goes on after this warning, because pictures
        // with their own palette do not need the global one.
        err << kProgramName << ": "
            << Say("警告: %1; 没有自带调色板的图片将是黑色的", "警告: %1; 沒有自帶調色板的圖片將是黑色的",
                   "warning: %1; pictures without their own palette come out black",
                   {MessageText(ArchiveMessage::NoPaletteFiles)})
            << '\n';
    }
    return true;
}

bool ArchivesOpen(OpenGame& open, DataSet set, bool animations, std::ostream& err) {
    bool ok = open.table.IsOpen(set, ArchiveKind::PictureIndex) && open.table.IsOpen(set, ArchiveKind::PictureData);
    if (animations)
        ok = ok && open.table.IsOpen(set, ArchiveKind::AnimationIndex) &&
             open.table.IsOpen(set, ArchiveKind::AnimationData);
    if (!ok) {
        // If the game folder itself is the problem, the message about archives and the hints are
        // left out, as they would lead away from the cause.
        if (!GameFolderThere(open.game.Root(), err)) return false;
        const std::string number = std::to_string(static_cast<int>(set));
        err << kProgramName << ": "
            << (animations ? Say("数据集%1的图片和动画档案未打开",
                                 "數據集%1的圖片和動畫檔案未打開", "the picture and animation archives of dataset %1 are not open", {number})
                           : Say("数据集%1的图片档案未打开",
                                 "數據集%1的圖片檔案未打開", "the picture archives of dataset %1 are not open", {number}))
            << '\n';
        PrintHints(open.game, err);
    }
    return ok;
}

ExportTarget Target(const std::string& out, const std::string& prefix, ExportFormat format, std::int32_t jobs) {
    // As the save dialog stores them: a folder with its final separator, "KV"
    // for an empty prefix.
    return {NormaliseFolder(out), prefix.empty() ? kDefaultPrefix : prefix, format, jobs};
}

// --format, or the older flag when it is not given.
ExportFormat ChosenFormat(const std::string& name, bool flag, ExportFormat withFlag, ExportFormat without) {
    // A name that ParseFormat knows wins over the flag. Pictures pass Gif and Bmp, so --gif gives
    // Gif and no option gives Bmp; animations pass the two the other way round, with --bmp as the
    // flag.
    if (const auto format = ParseFormat(name)) return *format;
    return flag ? withFlag : without;
}

// The summary on out, and on err what stopped the batch: the item, the
// failure's text and the files written before it.
int Finish(const BatchResult& result, const std::string& stopText, const ExportTarget& target,
           const std::string& items, std::ostream& out, std::ostream& err) {
    // %1 is the number of files, %2 the caller's text about the items and %3 the folder, shown as
    // ./ when it is empty. Files and items are told apart because one animation can give several
    // files, such as one BMP per run.
    const std::vector<std::string> args = {std::to_string(result.filesWritten), items,
                                           target.folder.empty() ? "./" : target.folder};
    out << (result.filesWritten == 1 ? Say("已向%3写入%1个文件(%2)", "已向%3寫入%1個文件(%2)", "wrote %1 file (%2) to %3", args)
                                     : Say("已向%3写入%1个文件(%2)", "已向%3寫入%1個文件(%2)", "wrote %1 files (%2) to %3", args))
        << '\n';
    if (!result.failure.empty()) {
        err << stopText << '\n';
        return 1;
    }
    return 0;
}

// The pictures written from records the data file holds only in part,
// named on err: their files show zeros for what is missing, as the viewer
// does, which the user should hear of.
void WarnCutShort(const BatchResult& result, std::ostream& err) {
    if (result.cutShort.empty()) return;
    // Limits the list, not the count: with 25 such pictures the message says 25, names the first
    // 20 and ends in an ellipsis.
    constexpr std::size_t kNamed = 20;
    std::string numbers;
    for (std::size_t k = 0; k < result.cutShort.size() && k < kNamed; ++k)
        numbers += (k > 0 ? ", " : "") + std::to_string(result.cutShort[k]);
    if (result.cutShort.size() > kNamed) numbers += ", …";
    err << kProgramName << ": "
        << Say("警告: %1幅图片的数据超出数据文件的末尾, 缺少的部分按0写入: %2",
               "警告: %1幅圖片的數據超出數據文件的末尾, 缺少的部分按0寫入: %2",
               "warning: the data of %1 pictures runs past the end of the data file; what is missing was written as "
               "zeros: %2",
               {std::to_string(result.cutShort.size()), numbers})
        << '\n';
}

// The callback lets ParseWhere tell an empty --where from a missing one. Both references are used
// during parsing, after this function has returned, so they must belong to something that lives
// that long, here the caller's options.
void AddWhereOption(CLI::App& command, std::string& where, bool& given, const std::string& help) {
    command.add_option("--where", where, help)->each([&given](const std::string&) { given = true; });
}

// "; 12 of 500 matched --where" for a filtered batch.
std::string Matched(const BatchResult& result, const std::optional<PictureFilter>& filter) {
    if (!filter) return "";
    // The total is what the batch handled, not what was asked for. Skipped items count as
    // matching: 10 written, 2 skipped and 488 not matching give 500 handled and 12 matched.
    const std::int32_t handled = result.itemsWritten + result.itemsSkipped + result.itemsNotMatching;
    return Say("; %2个中有%1个符合 --where", "; %2個中有%1個符合 --where", "; %1 of %2 matched --where",
               {std::to_string(handled - result.itemsNotMatching), std::to_string(handled)});
}

// CLI11 takes an empty string from a validator as consent and any other as the error to show. The
// text stays as typed, since it may be the word all; the Run functions parse it again with
// ParseCount, so both follow one rule.
CLI::Validator CountValidator() {
    return CLI::Validator(
        [](std::string& text) {
            return ParseCount(text) ? std::string()
                                    : Say("必须是 1 到 %1 或 all",
                                          "必須是 1 到 %1 或 all", "must be 1 to %1 or all", {std::to_string(kMaxBatchCount)});
        },
        "1-" + std::to_string(kMaxBatchCount) + "|all", "COUNT");
}

// A number written in decimal digits alone (no sign, no spaces), at most
// maxDigits of them; nothing for anything else.
std::optional<std::uint32_t> Digits(const std::string& text, std::size_t maxDigits) {
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    // Leading zeros count towards maxDigits: with a limit of 4, 0012 gives 12 and 00012 is
    // refused.
    if (text.empty() || text.size() > maxDigits) return std::nullopt;
    // For an unsigned type from_chars accepts neither signs nor spaces. It can stop early without
    // an error, as at the letter in 12a, so the end position is checked too. A value beyond 32
    // bits, such as 9999999999, comes back as an error instead of wrapping around.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// A physical number: a whole number from 0 on, said so for anything else.
CLI::Validator NumberValidator() {
    return CLI::Validator(
        [](std::string& text) {
            // The largest allowed value, 2147483647, needs ten digits, but ten digits also admit
            // 3000000000, which fits the unsigned type. The comparison is made unsigned and
            // refuses it.
            const auto value = Digits(text, 10);
            return value && *value <= static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())
                       ? std::string()
                       : Say("必须是 0 到 %1 的整数", "必須是 0 到 %1 的整數", "must be a whole number from 0 to %1",
                             {std::to_string(std::numeric_limits<std::int32_t>::max())});
        },
        "0-" + std::to_string(std::numeric_limits<std::int32_t>::max()), "NUMBER");
}

void AddCommonOptions(CLI::App& command, std::string& gameFolder, int& dataset, std::string& count, std::string& out,
                      std::string& prefix, std::string& palette, std::int32_t& jobs) {
    command.add_option("GAMEDIR", gameFolder, Say("游戏的安装文件夹",
                                                  "遊戲的安裝文件夾", "The game's installation folder"))->required();
    command.add_option("--dataset", dataset, Say("版本: 0 Base, 1 Ex, 2 V3, 3 Puk2",
                                                 "版本: 0 Base, 1 Ex, 2 V3, 3 Puk2", "Edition: 0 Base, 1 Ex, 2 V3, 3 Puk2"))
        ->required()
        ->check(CLI::Range(0, kDataSetCount - 1));
    command.add_option("--count", count,
                       Say("数量: 1 到 5000, 或 all 表示数据集其余全部",
                           "數量: 1 到 5000, 或 all 表示數據集其餘全部", "How many items: 1 to 5000, or all for the rest of the dataset"))
        ->required()
        ->check(CountValidator());
    command.add_option("--out", out, Say("输出文件夹(默认: 当前文件夹)",
                                         "輸出文件夾(默認: 當前文件夾)", "Output folder (default: the current folder)"));
    // capture_default_str reads the bound variable now, for the help text, so the defaults must be
    // in the options struct before the command is registered.
    command.add_option("--prefix", prefix, Say("文件名前缀", "文件名前綴", "File-name prefix"))
        ->capture_default_str()
        ->check(PrefixValidator());
    command.add_option("--palette", palette,
                       Say("BIN/PAL 中的全局调色板文件(默认: 按名称排序的第一个)", "BIN/PAL 中的全局調色板文件(默認: 按名稱排序的第一個)",
                           "Global palette file in BIN/PAL (default: the first in sorted order)"));
    command.add_option("--jobs", jobs,
                       Say("编码并写入文件的线程数(默认: 每个核心一个)",
                           "編碼並寫入文件的線程數(默認: 每個核心一個)", "Threads that encode and write the files (default: one per core)"))
        ->capture_default_str()
        ->check(CLI::Range(1, kMaxJobs));
}

}  // namespace

std::int32_t DefaultJobs() { return DefaultBatchJobs(); }

// A separator would make part of the prefix a folder, so both kinds are refused on every platform,
// and so are the folder names . and .. themselves. An empty prefix passes and is replaced in
// Target.
CLI::Validator PrefixValidator() {
    return CLI::Validator(
        [](std::string& text) {
            return text.find_first_of("/\\") == std::string::npos && text != "." && text != ".."
                       ? std::string()
                       : Say("前缀是文件名的开头, 不能含有文件夹; 文件夹请用 --out",
                             "前綴是文件名的開頭, 不能含有文件夾; 文件夾請用 --out",
                             "a prefix begins file names and holds no folder; give the folder with --out");
        },
        "", "PREFIX");
}

// Gives nothing for a count that is out of range or no number. The word all becomes the largest
// int32, which the batch receives as it is; the Run functions cap it only for their own total.
std::optional<std::int32_t> ParseCount(const std::string& text) {
    if (text == kAllItems) return std::numeric_limits<std::int32_t>::max();
    const auto value = Digits(text, 4);
    if (!value || *value < 1 || *value > static_cast<std::uint32_t>(kMaxBatchCount)) return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

CLI::App* AddExportPicturesCommand(CLI::App& app, ExportPicturesOptions& options) {
    auto* command = app.add_subcommand("export-pictures", Say("将图片写成 BMP、GIF 或 PNG 文件",
                                                              "將圖片寫成 BMP、GIF 或 PNG 文件", "Write pictures as BMP, GIF or PNG files"));
    AddCommonOptions(*command, options.gameFolder, options.dataset, options.count, options.out, options.prefix,
                     options.palette, options.jobs);
    command->add_option("--from", options.from, Say("第一幅图片的物理编号", "第一幅圖片的物理編號", "Physical number of the first picture"))
        ->required()
        ->check(NumberValidator());
    auto* format = command->add_option("--format", options.format, Say("bmp(默认)、gif 或 png",
                                                                       "bmp(默認)、gif 或 png", "bmp (default), gif or png"))
                       ->check(CLI::IsMember({"bmp", "gif", "png"}));
    // Excluding --format keeps the two from contradicting each other; ChosenFormat would otherwise
    // let --format win without telling the user.
    command->add_flag("--gif", options.gif, Say("与 --format gif 相同",
                                                "與 --format gif 相同", "The same as --format gif"))->excludes(format);
    AddWhereOption(*command, options.where, options.whereGiven, WhereHelp());
    command->add_option("--against", options.against,
                        Say("用来对比的旧游戏文件夹或快照; --where 因而可用字段 status, 例如 \"status=pixels or status=added\"",
                            "用來對比的舊遊戲文件夾或快照; --where 因而可用字段 status, 例如 \"status=pixels or status=added\"",
                            "An older game folder or snapshot to compare with, so that --where takes the field status, "
                            "e.g. \"status=pixels or status=added\""));
    return command;
}

CLI::App* AddExportAnimationsCommand(CLI::App& app, ExportAnimationsOptions& options) {
    auto* command =
        app.add_subcommand("export-animations", Say("将动画写成动画 GIF、BMP、APNG、PNG 或精灵表文件",
                                                    "將動畫寫成動畫 GIF、BMP、APNG、PNG 或精靈表文件",
                                                    "Write animations as animated GIF, BMP, APNG, PNG or sprite sheet files"));
    AddCommonOptions(*command, options.gameFolder, options.dataset, options.count, options.out, options.prefix,
                     options.palette, options.jobs);
    command->add_option("--from", options.from,
                        Say("第一个动画的物理编号, 与动画页的计数相同",
                            "第一個動畫的物理編號, 與動畫頁的計數相同", "Physical number of the first animation, as the animation page counts"))
        ->required()
        ->check(NumberValidator());
    // Direction and action have no range check, because which ones exist depends on the record;
    // the batch skips records that lack them.
    command->add_option("--direction", options.direction, Say("方向编号", "方向編號", "Direction number"))->required();
    command->add_option("--action", options.action, Say("动作编号", "動作編號", "Action number"))->required();
    auto* format = command
                       ->add_option("--format", options.format,
                                    Say("gif(默认: 一个动画 GIF)、bmp(每段一个 BMP)、apng(一个动画 PNG)、"
                                        "png(每段一个 PNG, 画布相同)或 sheet(一个精灵表 PNG 及其 JSON)",
                                        "gif(默認: 一個動畫 GIF)、bmp(每段一個 BMP)、apng(一個動畫 PNG)、"
                                        "png(每段一個 PNG, 畫布相同)或 sheet(一個精靈表 PNG 及其 JSON)",
                                        "gif (default: one animated GIF), bmp (one BMP per run), apng (one animated PNG), "
                                        "png (one PNG per run on a common canvas) or sheet (a sprite sheet PNG and its "
                                        "JSON)"))
                       ->check(CLI::IsMember({"gif", "bmp", "apng", "png", "sheet"}));
    command->add_flag("--bmp", options.bmp, Say("与 --format bmp 相同",
                                                "與 --format bmp 相同", "The same as --format bmp"))->excludes(format);
    AddWhereOption(*command, options.where, options.whereGiven,
                   Say("只导出第一帧图片(在此方向和动作中)符合条件的记录, 例如 \"mapNumber=12000\" 或 "
                       "\"width>=64 and height<32\"",
                       "只導出第一幀圖片(在此方向和動作中)符合條件的記錄, 例如 \"mapNumber=12000\" 或 "
                       "\"width>=64 and height<32\"",
                       "Only records whose first frame's picture (in this direction and action) matches, "
                       "e.g. \"mapNumber=12000\" or \"width>=64 and height<32\""));
    return command;
}

int RunExportPictures(const ExportPicturesOptions& options, std::ostream& out, std::ostream& err, bool terminal) {
    const auto count = ParseCount(options.count);
    if (!count || !IsValidDataSet(options.dataset) || options.from < 0) return 2;
    std::optional<PictureFilter> filter;
    ComparisonStatus status;
    // The filter is offered the field status only with --against, since without an older side
    // there is no result to ask for; the pointer is null then.
    if (!ParseWhere(options.where, options.whereGiven, filter, err, options.against.empty() ? nullptr : &status)) return 2;
    const auto set = static_cast<DataSet>(options.dataset);

    OpenGame open(options.gameFolder);
    if (!ArchivesOpen(open, set, false, err) || !LoadGlobalPalette(open, options.palette, err)) return 1;
    // The status of every picture of the edition against the older side,
    // found before the batch starts.
    EditionComparison comparison;
    if (!options.against.empty()) {
        try {
            auto before = ComparisonSide::Open(
                PathFromUtf8(options.against), options.palette);
            if (!before->HasEdition(set)) throw CompareError(CompareMessage::EditionNotOpen, {std::to_string(options.dataset)});
            // The newer side is the game already opened above, passed by its table and palette
            // instead of being opened a second time.
            comparison = before->CompareWith({open.table, open.global}, set, {options.jobs});
        } catch (const CompareError& error) {
            err << kProgramName << ": --against: " << error.what() << '\n';
            return 2;
        }
        // status gets the address, not the result itself, so comparison is declared outside this
        // block and lives until the batch is done.
        status.set_comparison(&comparison);
    }
    const std::int32_t pictures = PictureCount(open.table, set);
    // Numbers start at 0, so with 500 pictures the last is 499 and --from 500 is already refused.
    if (options.from >= pictures) {
        err << kProgramName << ": "
            << Say("数据集%1有%2幅图片; 图片%3不存在",
                   "數據集%1有%2幅圖片; 圖片%3不存在", "dataset %1 has %2 pictures; picture %3 does not exist",
                   {std::to_string(options.dataset), std::to_string(pictures), std::to_string(options.from)})
            << '\n';
        return 1;
    }

    PictureBatch batch{Target(options.out, options.prefix,
                                    ChosenFormat(options.format, options.gif, ExportFormat::Gif, ExportFormat::Bmp),
                                    options.jobs), set, options.from,
                             *count};
    if (filter)
        batch.where = [&](std::int32_t number) {
            return filter->Matches(ReadPictureFields(open.table, set, number, filter->UsesDataHeader()));
        };
    // The number of items ahead: from 480 of 500 with all gives min(2147483647, 20) = 20. It
    // serves only to decide on the progress line; the batch gets the count as asked.
    const std::int64_t total = std::min<std::int64_t>(*count, std::int64_t{pictures} - options.from);
    ProgressLine line(err, Say("正在导出图片: %1/%2", "正在導出圖片: %1/%2", "exporting pictures: %1/%2"));
    // Item 0 is picture `from` read with its own palette, as the picture
    // page holds it after showing it.
    const BatchResult result = ExportPictures(batch, nullptr, open.table, open.global,
                                              terminal && total >= kProgressLineThreshold ? &line : nullptr);
    // Has to come before Finish, because out and err often share one terminal and the summary
    // would otherwise be written into the progress text.
    line.Clear();
    const int exitStatus = Finish(result, StopText(batch, result), batch.target,
                              Say("%1幅图片", "%1幅圖片", "%1 pictures", {std::to_string(result.itemsWritten)}) +
                                  Matched(result, filter),
                              out, err);
    // Comes after the summary and leaves the exit code as it is: data filled up with zeros is a
    // warning, not a failure.
    WarnCutShort(result, err);
    return exitStatus;
}

int RunExportAnimations(const ExportAnimationsOptions& options, std::ostream& out, std::ostream& err, bool terminal) {
    const auto count = ParseCount(options.count);
    if (!count || !IsValidDataSet(options.dataset) || options.from < 0) return 2;
    std::optional<PictureFilter> filter;
    if (!ParseWhere(options.where, options.whereGiven, filter, err)) return 2;
    const auto set = static_cast<DataSet>(options.dataset);

    OpenGame open(options.gameFolder);
    if (!ArchivesOpen(open, set, true, err) || !LoadGlobalPalette(open, options.palette, err)) return 1;
    const std::int32_t animations = AnimationCount(open.table, set);
    // Since from is at least 0, a count of 0 or less also ends here; the message shows a negative
    // count as 0.
    if (options.from >= animations) {
        err << kProgramName << ": "
            << Say("数据集%1有%2个动画; 动画%3不存在",
                   "數據集%1有%2個動畫; 動畫%3不存在", "dataset %1 has %2 animations; animation %3 does not exist",
                   {std::to_string(options.dataset), std::to_string(std::max(animations, 0)), std::to_string(options.from)})
            << '\n';
        return 1;
    }

    // The user counts animations from 0, while the batch works with record numbers that begin at
    // RecordBase, hence the addition. The formats are given in the reverse order of the picture
    // command, so Gif is the default.
    AnimationBatch batch{Target(options.out, options.prefix,
                                      ChosenFormat(options.format, options.bmp, ExportFormat::Bmp, ExportFormat::Gif),
                                      options.jobs), set,
                               options.from + RecordBase(set), options.direction, options.action, *count};
    // Uses options.from, not the record number, because the count of animations also starts at 0:
    // from 290 of 300 leaves 10.
    const std::int64_t total = std::min<std::int64_t>(*count, std::int64_t{animations} - options.from);
    ProgressLine line(err, Say("正在导出动画: %1/%2", "正在導出動畫: %1/%2", "exporting animations: %1/%2"));
    AnimationLibrary library(open.table);
    // The condition is tested on one picture per record, the first frame in the chosen direction
    // and action. The lambda refers to library, open and batch, which must exist until
    // ExportAnimations returns.
    if (filter)
        batch.where = [&](std::int32_t record) {
            // A record whose first frame cannot be found is not passed over
            // here: loading it fails, and it is skipped as without a filter.
            const auto picture = library.FirstFramePicture(set, record, batch.direction, batch.action);
            if (!picture) return true;
            try {
                return filter->Matches(ReadPictureFields(open.table, set, *picture, filter->UsesDataHeader()));
            } catch (const ArchiveError&) {
                // The same rule holds for a picture whose fields cannot be read: the record goes
                // on to the export, so it is not counted as failing the filter.
                return true;
            }
        };
    const BatchResult result = ExportAnimations(batch, nullptr, library, open.table, open.global,
                                                terminal && total >= kProgressLineThreshold ? &line : nullptr);
    line.Clear();
    // Records without this direction and action, or that cannot be read,
    // are skipped as the animation page skips them.
    return Finish(result, StopText(batch, result), batch.target,
                  Say("%1个动画, 跳过%2个记录", "%1個動畫, 跳過%2個記錄", "%1 animations, %2 records skipped",
                      {std::to_string(result.itemsWritten), std::to_string(result.itemsSkipped)}) +
                      Matched(result, filter),
                  out, err);
}

}  // namespace kavelo::cli
