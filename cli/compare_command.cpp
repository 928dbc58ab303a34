/*
 * Defines the snapshot and compare subcommands and carries them out. The Add functions bind
 * command-line options to an options struct, which the matching Run function reads after the
 * parse. A snapshot run opens one side, fingerprints its editions one by one and writes them to a
 * file. A compare run opens two sides, collects one EditionComparison per shared edition and hands
 * the list to the JSON, CSV or text writer, then to the HTML report if one was asked for. Both Run
 * functions turn a CompareError into a message on err and an exit code; other exceptions pass
 * through to the caller.
 */
#include "compare_command.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <nlohmann/json.hpp>

#include "native_path.h"
#include "archive_error.h"
#include "cli_texts.h"
#include "compare_error.h"
#include "comparison.h"
#include "comparison_side.h"
#include "html_report.h"
#include "snapshot.h"
#include "where_option.h"

namespace kavelo::cli {

namespace {

// Upper bound both for what --jobs accepts and for the default that Jobs() derives from the
// machine.
constexpr std::int32_t kMaxJobs = 64;

// A positive count is taken as it is, since the option's range check has already bounded it.
// Otherwise the number of hardware threads is used, clamped to 1..kMaxJobs: 128 threads give 64,
// and the 0 that hardware_concurrency() may return when it cannot tell gives 1.
std::int32_t Jobs(std::int32_t asked) {
    if (asked > 0) return asked;
    return std::clamp<std::int32_t>(static_cast<std::int32_t>(std::thread::hardware_concurrency()), 1, kMaxJobs);
}

// The range check lets a typed value be only 0 to kDataSetCount - 1. A negative dataset can
// therefore stand for "not given", which is how Wanted() and the Run functions read it.
void AddDataset(CLI::App& command, int& dataset) {
    command
        .add_option("--dataset", dataset,
                    Say("只处理这个版本: 0 Base, 1 Ex, 2 V3, 3 Puk2(默认: 全部)", "只處理這個版本: 0 Base, 1 Ex, 2 V3, 3 Puk2(默認: 全部)",
                        "Only this edition: 0 Base, 1 Ex, 2 V3, 3 Puk2 (default: all)"))
        ->check(CLI::Range(0, kDataSetCount - 1));
}

void AddJobs(CLI::App& command, std::int32_t& jobs) {
    command
        .add_option("--jobs", jobs, Say("计算指纹的线程数(默认: 每个核心一个)",
                                        "計算指紋的線程數(默認: 每個核心一個)", "Threads that fingerprint (default: one per core)"))
        ->check(CLI::Range(1, kMaxJobs));
}

void AddPalette(CLI::App& command, std::string& palette) {
    command.add_option("--palette", palette,
                       Say("BIN/PAL 中的全局调色板文件(默认: 按名称排序的第一个)", "BIN/PAL 中的全局調色板文件(默認: 按名稱排序的第一個)",
                           "Global palette file in BIN/PAL (default: the first in sorted order)"));
}

// With dataset at -1 every set passes; with dataset at 2 only set 2 does.
bool Wanted(int dataset, int set) { return dataset < 0 || dataset == set; }

// ---- Output ----

const char* FieldName(PictureField field) { return kPictureFieldNames[static_cast<std::size_t>(field)]; }

// These words are also the keys under which WriteJson files the animations. They must stay equal
// to the keys it creates beforehand, or a new key would appear beside an empty array.
const char* AnimationStatusName(AnimationStatus status) {
    switch (status) {
        case AnimationStatus::Added: return "added";
        case AnimationStatus::Removed: return "removed";
        case AnimationStatus::Changed: break;
    }
    return "changed";
}

// Used for one direction and action of an animation, in all three output formats.
const char* SequenceStatusName(SequenceStatus status) {
    switch (status) {
        case SequenceStatus::Added: return "added";
        case SequenceStatus::Removed: return "removed";
        case SequenceStatus::Changed: break;
    }
    return "changed";
}

// Text without a comma, quote or line break is returned unchanged. Otherwise it is put in quotes
// and each inner quote is doubled, so a,"b" becomes "a,""b""" and still reads as a single column.
std::string CsvText(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + '"';
}

// Writes six columns per row. One difference can take several rows, one for each field, error or
// sequence that it carries, all starting with the same dataset, kind and index.
void WriteCsv(const std::vector<EditionComparison>& comparisons, std::ostream& out) {
    out << "dataset,kind,index,field,old,new\n";
    for (const auto& c : comparisons) {
        const std::string set = std::to_string(static_cast<int>(c.set));
        for (const auto& d : c.pictures) {
            // Holds the first three columns and the comma after them, so each row below adds
            // exactly field, old and new.
            const std::string head = set + ',' + StatusName(d.status) + ',' + std::to_string(d.index) + ',';
            bool wrote = false;
            // The error row depends on the status and not on the texts, so a damaged picture gets
            // one even where one of the two errors is empty.
            if (d.status == PictureStatus::Damaged) {
                out << head << "error," << CsvText(d.oldError) << ',' << CsvText(d.newError) << '\n';
                wrote = true;
            }
            for (const auto& f : d.fields) {
                out << head << FieldName(f.field) << ',' << f.before << ',' << f.after << '\n';
                wrote = true;
            }
            // The old column takes the index in the old side and the new column this picture's
            // own: index 57 with sameAs 40 ends its row in sameAs,40,57.
            if (d.sameAs) {
                out << head << "sameAs," << *d.sameAs << ',' << d.index << '\n';
                wrote = true;
            }
            // A difference with no details still needs a row, or it would vanish from the output.
            // The head followed by two commas leaves field, old and new empty, as in 0,added,12,,,
            // which keeps the six columns.
            if (!wrote) out << head << ",,\n";
        }
        for (const auto& a : c.animations) {
            // Animations share the columns with pictures: the kind gets the prefix "animation-"
            // and the index column holds the record number.
            const std::string head =
                set + ",animation-" + AnimationStatusName(a.status) + ',' + std::to_string(a.record) + ',';
            bool wrote = false;
            // A sequence has no old and new value, so the old column stays empty and its status
            // goes into the new one: direction 2 action 5,,changed.
            for (const auto& s : a.sequences) {
                out << head << "direction " << s.direction << " action " << s.action << ",,"
                    << SequenceStatusName(s.status) << '\n';
                wrote = true;
            }
            if (a.number) {
                out << head << "number," << a.number->first << ',' << a.number->second << '\n';
                wrote = true;
            }
            // AnimationStatus has no value for damage, so a difference between the two error texts
            // is what calls for this row. The same error on both sides gives none.
            if (a.oldError != a.newError) {
                out << head << "error," << CsvText(a.oldError) << ',' << CsvText(a.newError) << '\n';
                wrote = true;
            }
            if (!wrote) out << head << ",,\n";
        }
    }
}

// Only the parts that a difference has become keys, so a reader must expect any key but index to
// be absent. The status is left out because WriteJson files the item under it.
nlohmann::ordered_json PictureJson(const PictureDifference& d) {
    nlohmann::ordered_json item = {{"index", d.index}};
    if (!d.fields.empty()) {
        nlohmann::ordered_json changes = nlohmann::ordered_json::object();
        // Each changed field maps to a two-element array, the old value first.
        for (const auto& f : d.fields) changes[FieldName(f.field)] = {f.before, f.after};
        item["changes"] = changes;
    }
    if (d.sameAs) item["sameAs"] = *d.sameAs;
    if (!d.oldError.empty()) item["oldError"] = d.oldError;
    if (!d.newError.empty()) item["newError"] = d.newError;
    return item;
}

// Builds the whole document in memory and prints it at the end. The ordered JSON type keeps keys
// in the order of insertion, so the output has a stable layout.
void WriteJson(const std::vector<EditionComparison>& comparisons, std::ostream& out) {
    nlohmann::ordered_json datasets = nlohmann::ordered_json::array();
    for (const auto& c : comparisons) {
        // Every status gets its array before any picture is filed, so a status without differences
        // shows up as an empty array and not as a missing key.
        nlohmann::ordered_json pictures = nlohmann::ordered_json::object();
        for (const PictureStatus status : {PictureStatus::Added, PictureStatus::Removed, PictureStatus::Pixels,
                                           PictureStatus::Palette, PictureStatus::Fields, PictureStatus::Damaged})
            pictures[StatusName(status)] = nlohmann::ordered_json::array();
        for (const auto& d : c.pictures) pictures[StatusName(d.status)].push_back(PictureJson(d));
        nlohmann::ordered_json animations = {{"added", nlohmann::ordered_json::array()},
                                             {"removed", nlohmann::ordered_json::array()},
                                             {"changed", nlohmann::ordered_json::array()}};
        for (const auto& a : c.animations) {
            nlohmann::ordered_json item = {{"record", a.record}};
            if (!a.sequences.empty()) {
                nlohmann::ordered_json sequences = nlohmann::ordered_json::array();
                for (const auto& s : a.sequences)
                    sequences.push_back({{"direction", s.direction}, {"action", s.action}, {"change", SequenceStatusName(s.status)}});
                item["sequences"] = sequences;
            }
            if (a.number) item["number"] = {a.number->first, a.number->second};
            if (!a.oldError.empty()) item["oldError"] = a.oldError;
            if (!a.newError.empty()) item["newError"] = a.newError;
            animations[AnimationStatusName(a.status)].push_back(item);
        }
        datasets.push_back({{"dataset", static_cast<int>(c.set)},
                            {"oldPictures", c.oldPictures},
                            {"newPictures", c.newPictures},
                            {"oldAnimations", c.oldAnimations},
                            {"newAnimations", c.newAnimations},
                            {"pictures", pictures},
                            {"animations", animations}});
    }
    // Error texts may hold bytes that are not valid UTF-8. By default dump() throws on them, and
    // RunCompare does not catch that exception type; with the replace handler they are printed as
    // replacement characters.
    out << nlohmann::ordered_json{{"datasets", datasets}}.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
        << '\n';
}

// Counts for the text summary, which needs one total per status while the comparison holds a
// single mixed list.
std::int32_t CountAnimations(const EditionComparison& c, AnimationStatus status) {
    return static_cast<std::int32_t>(
        std::count_if(c.animations.begin(), c.animations.end(), [status](const auto& a) { return a.status == status; }));
}

// Goes over the editions twice: first the totals of each one, then the single differences, so that
// the summary is not buried under a long list.
void WriteText(const std::vector<EditionComparison>& comparisons, std::ostream& out) {
    using S = PictureStatus;
    for (const auto& c : comparisons) {
        out << Say("版本%1: 图片 %2 → %3, 动画 %4 → %5",
                   "版本%1: 圖片 %2 → %3, 動畫 %4 → %5", "edition %1: pictures %2 → %3, animations %4 → %5",
                   {std::to_string(static_cast<int>(c.set)), std::to_string(c.oldPictures), std::to_string(c.newPictures),
                    std::to_string(c.oldAnimations), std::to_string(c.newAnimations)})
            << '\n'
            << "  "
            << Say("图片: 新增 %1, 删除 %2, 像素改变 %3, 仅调色板改变 %4, 仅字段改变 %5, 损坏 %6, 移动 %7",
                   "圖片: 新增 %1, 刪除 %2, 像素改變 %3, 僅調色板改變 %4, 僅字段改變 %5, 損壞 %6, 移動 %7",
                   "pictures: %1 added, %2 removed, %3 pixels changed, %4 palette only, %5 fields only, %6 damaged, %7 moved",
                   {std::to_string(c.Count(S::Added)), std::to_string(c.Count(S::Removed)), std::to_string(c.Count(S::Pixels)),
                    std::to_string(c.Count(S::Palette)), std::to_string(c.Count(S::Fields)),
                    std::to_string(c.Count(S::Damaged)), std::to_string(c.moved)})
            << '\n'
            << "  "
            << Say("动画: 新增 %1, 删除 %2, 改变 %3", "動畫: 新增 %1, 刪除 %2, 改變 %3", "animations: %1 added, %2 removed, %3 changed",
                   {std::to_string(CountAnimations(c, AnimationStatus::Added)),
                    std::to_string(CountAnimations(c, AnimationStatus::Removed)),
                    std::to_string(CountAnimations(c, AnimationStatus::Changed))})
            << '\n';
    }
    // Every line starts with the edition number, because the lists of several editions follow each
    // other without a heading. Status and field names are the same in all languages; the remarks
    // on errors and on the old index go through Say().
    for (const auto& c : comparisons) {
        const std::string set = std::to_string(static_cast<int>(c.set));
        for (const auto& d : c.pictures) {
            out << set << ' ' << StatusName(d.status) << ' ' << d.index;
            for (const auto& f : d.fields) out << ' ' << FieldName(f.field) << ' ' << f.before << "->" << f.after;
            if (d.sameAs) out << ' ' << Say("(旧版的%1)", "(舊版的%1)", "(old %1)", {std::to_string(*d.sameAs)});
            if (!d.oldError.empty()) out << ' ' << Say("旧: %1", "舊: %1", "old: %1", {d.oldError});
            if (!d.newError.empty()) out << ' ' << Say("新: %1", "新: %1", "new: %1", {d.newError});
            out << '\n';
        }
        for (const auto& a : c.animations) {
            out << set << " animation " << AnimationStatusName(a.status) << ' ' << a.record;
            // A sequence is printed as direction/action and its status, for example 2/5 changed.
            for (const auto& s : a.sequences)
                out << ' ' << s.direction << '/' << s.action << ' ' << SequenceStatusName(s.status);
            if (a.number) out << " number " << a.number->first << "->" << a.number->second;
            if (!a.oldError.empty()) out << ' ' << Say("旧: %1", "舊: %1", "old: %1", {a.oldError});
            if (!a.newError.empty()) out << ' ' << Say("新: %1", "新: %1", "new: %1", {a.newError});
            out << '\n';
        }
    }
}

}  // namespace

// CLI11 keeps references to the members of options and fills them during the parse, so options
// must outlive the parse and holds the user's values only after it.
CLI::App* AddSnapshotCommand(CLI::App& app, SnapshotOptions& options) {
    auto* command = app.add_subcommand(
        "snapshot", Say("把一个安装的图片和动画指纹写入快照文件, 供更新后对比", "把一個安裝的圖片和動畫指紋寫入快照文件, 供更新後對比",
                        "Write the fingerprints of an installation's pictures and animations to a snapshot file, to compare with after an update"));
    command->add_option("GAMEDIR", options.gameFolder, Say("游戏的安装文件夹",
                                                           "遊戲的安裝文件夾", "The game's installation folder"))->required();
    AddDataset(*command, options.dataset);
    command->add_option("--out", options.out, Say("快照文件", "快照文件", "The snapshot file"))->required();
    AddPalette(*command, options.palette);
    AddJobs(*command, options.jobs);
    command->add_flag("--pictures", options.pictures,
                      Say("把图片本身也写入快照, 以便对比报告和窗口显示旧的图片 (快照与游戏的图片数据文件一样大)",
                          "把圖片本身也寫入快照, 以便對比報告和窗口顯示舊的圖片 (快照與遊戲的圖片數據文件一樣大)",
                          "Keep the pictures themselves too, so that reports and the window show the old pictures "
                          "(the snapshot grows as large as the game's picture data files)"));
    return command;
}

// As with the snapshot command, options is bound by reference and must stay alive until the parse
// is done.
CLI::App* AddCompareCommand(CLI::App& app, CompareOptions& options) {
    auto* command = app.add_subcommand(
        "compare", Say("对比两个安装(或安装与快照): 新增、删除和改变的图片与动画", "對比兩個安裝(或安裝與快照): 新增、刪除和改變的圖片與動畫",
                       "Compare two installations (or an installation and a snapshot): pictures and animations added, removed and changed"));
    command->add_option("OLD", options.oldSide, Say("旧的游戏文件夹或快照",
                                                    "舊的遊戲文件夾或快照", "The old game folder or snapshot"))->required();
    command->add_option("NEW", options.newSide, Say("新的游戏文件夹或快照",
                                                    "新的遊戲文件夾或快照", "The new game folder or snapshot"))->required();
    AddDataset(*command, options.dataset);
    // The callback runs only when a value was typed. It lets ParseWhere tell an empty --where from
    // one that was not given, which the string alone cannot show.
    command
        ->add_option("--where", options.where,
                     Say("只对比字段符合条件的图片; 字段 status 是对比的结果, 例如 \"status=pixels or status=added\"",
                         "只對比字段符合條件的圖片; 字段 status 是對比的結果, 例如 \"status=pixels or status=added\"",
                         "Only the pictures whose fields match; the field status is the comparison's result, e.g. "
                         "\"status=pixels or status=added\""))
        ->each([&options](const std::string&) { options.whereGiven = true; });
    auto* json = command->add_flag("--json", options.json, Say("输出一个 JSON 对象",
                                                               "輸出一個 JSON 對象", "Print one JSON object"));
    auto* csv = command->add_flag("--csv", options.csv, Say("每个差异输出一行 CSV",
                                                            "每個差異輸出一行 CSV", "Print one CSV line per difference"));
    // Both formats go to the same stream, so the parser refuses the pair. --html can go with
    // either, since the report is written to a folder.
    json->excludes(csv);
    command->add_option("--html", options.html,
                        Say("把带图片的报告写入这个文件夹", "把帶圖片的報告寫入這個文件夾", "Write a report with pictures into this folder"));
    AddPalette(*command, options.palette);
    AddJobs(*command, options.jobs);
    return command;
}

// Returns 0 once the snapshot is written and 1 on a CompareError or when the source is a snapshot
// itself. The file is written in one step after all editions are collected, so an edition that
// fails with an error leaves nothing written by WriteSnapshot.
int RunSnapshot(const SnapshotOptions& options, std::ostream& out, std::ostream& err) {
    try {
        auto side = ComparisonSide::Open(PathFromUtf8(options.gameFolder), options.palette);
        if (side->IsSnapshot()) {
            err << kProgramName << ": " << Say("%1已经是快照",
                                               "%1已經是快照", "%1 is a snapshot already", {options.gameFolder}) << '\n';
            return 1;
        }
        // A folder the file cannot go into is told before the work.
        MakeSnapshotFolder(PathFromUtf8(options.out));
        Snapshot snapshot;
        // The name comes from the opened side and not from options.palette, as --palette may have
        // been left out.
        snapshot.palette = side->paletteName();
        std::size_t pictures = 0;
        for (int set = 0; set < kDataSetCount; ++set) {
            if (!Wanted(options.dataset, set)) continue;
            // A missing edition is an error only if --dataset named it. When all are wanted it is
            // skipped, because an installation need not have every edition.
            if (!side->HasEdition(static_cast<DataSet>(set))) {
                if (options.dataset >= 0) throw CompareError(CompareMessage::EditionNotOpen, {std::to_string(set)});
                continue;
            }
            snapshot.editions.push_back(side->Fingerprints(static_cast<DataSet>(set), Jobs(options.jobs)));
            // Forget comes after the fingerprints have been put into snapshot.editions; the steps
            // below read them from there and no longer from the side.
            side->Forget(static_cast<DataSet>(set));
            // Pushed for every edition, even without --pictures, so that pictures[i] belongs to
            // editions[i]. Leaving out the empty entry would shift the two lists against each
            // other.
            snapshot.pictures.push_back(options.pictures ? KeepPictures(side->table(), side->global(), snapshot.editions.back())
                                                         : SnapshotPictures{});
            pictures += snapshot.editions.back().pictures.size();
        }
        // A folder without any edition's pictures (a mistyped path) would
        // give a snapshot that nothing can be compared with.
        if (snapshot.editions.empty()) throw CompareError(CompareMessage::SourceNotFound, {options.gameFolder});
        WriteSnapshot(PathFromUtf8(options.out), snapshot);
        // Both messages share these arguments: %1 editions, %2 pictures, %3 the file. The numbers
        // pick the argument, not the position, so English can name the pictures first: 2 editions
        // with 500 pictures read as "wrote 500 pictures of 2 editions".
        const std::vector<std::string> said = {std::to_string(snapshot.editions.size()), std::to_string(pictures), options.out};
        out << (options.pictures ? Say("已把%1个版本的%2幅图片及其指纹写入%3", "已把%1個版本的%2幅圖片及其指紋寫入%3",
                                       "wrote %2 pictures of %1 editions with their fingerprints to %3", said)
                                 : Say("已把%1个版本的%2幅图片的指纹写入%3", "已把%1個版本的%2幅圖片的指紋寫入%3",
                                       "wrote the fingerprints of %2 pictures of %1 editions to %3", said))
            << '\n';
        return 0;
    } catch (const CompareError& error) {
        err << kProgramName << ": " << error.what() << '\n';
        return 1;
    }
}

// Returns 0 if the compared editions are alike, 1 if any differs and 2 on a bad filter or a
// CompareError, so a script can tell a difference from a failure.
int RunCompare(const CompareOptions& options, std::ostream& out, std::ostream& err) {
    // Carries the comparison result that --where can test as the field status. The keep callback
    // below sets it just before each match, so it has to live as long as the filter is in use.
    ComparisonStatus status;
    std::optional<PictureFilter> filter;
    // A filter that does not parse ends the run before either side is opened.
    if (!ParseWhere(options.where, options.whereGiven, filter, err, &status)) return 2;
    try {
        // The two sides open side by side (a snapshot's reading takes a while,
        // and takes the task pool's threads on this one); the older one's
        // error is told first, as when they open in turn.
        const std::int32_t jobs = Jobs(options.jobs);
        // An exception thrown while the new side opens is held in the future and comes out only at
        // get().
        auto opening = std::async(std::launch::async, [&] {
            return ComparisonSide::Open(PathFromUtf8(options.newSide), options.palette, jobs);
        });
        std::unique_ptr<ComparisonSide> before;
        try {
            before = ComparisonSide::Open(PathFromUtf8(options.oldSide), options.palette, jobs);
        } catch (...) {
            // The new side may still be opening, and its lambda reads options and jobs by
            // reference. It is waited for, and an error of its own is dropped in favour of the old
            // side's.
            opening.wait();
            throw;
        }
        // Waits for the new side and rethrows its error. With two mistyped paths this line is not
        // reached and only the old one is reported.
        const std::unique_ptr<ComparisonSide> after = opening.get();
        // A report that cannot be written is told before the comparison.
        if (!options.html.empty()) MakeReportFolder(PathFromUtf8(options.html));
        // The editions are compared side by side (see below): the filter
        // reads the status of one difference at a time.
        std::mutex keeping;
        PictureKeep keep;
        if (filter)
            keep = [&](const PictureFields& fields, PictureStatus s) {
                // Setting the status and matching must happen as one step. Without the lock a
                // second edition's thread could change the status in between, and a picture would
                // be judged by the result of another.
                std::lock_guard lock(keeping);
                status.set(s);
                return filter->Matches(fields);
            };
        std::vector<DataSet> sets;
        for (int set = 0; set < kDataSetCount; ++set) {
            const auto dataSet = static_cast<DataSet>(set);
            if (!Wanted(options.dataset, set)) continue;
            // An edition that one side lacks (a snapshot of other editions,
            // an installation without it) is not compared.
            if (!before->HasEdition(dataSet) || !after->HasEdition(dataSet)) {
                // Names the side that lacks the edition: the new one if the old side has it,
                // otherwise the old one, also when both lack it.
                if (options.dataset >= 0)
                    throw CompareError(CompareMessage::EditionNotIn,
                                       {std::to_string(set), before->HasEdition(dataSet) ? options.newSide : options.oldSide});
                continue;
            }
            sets.push_back(dataSet);
        }
        // Two folders without archives (a mistyped path) must not pass for
        // two installations that are alike.
        if (sets.empty()) throw CompareError(CompareMessage::NothingInCommon, {options.oldSide, options.newSide});
        // The first edition, the base edition and by far the largest, takes
        // the task pool's threads; the others are compared one after another
        // beside it, each on one thread (they took a quarter of a
        // millisecond after it, a tenth of the whole against a snapshot).
        std::vector<EditionComparison> comparisons(sets.size());
        // Each call writes only its own element of a vector that already has its final size, so
        // the two threads need no lock for the results.
        auto compare = [&](std::size_t k) { comparisons[k] = before->CompareWith(*after, sets[k], {jobs, keep}); };
        // Declared after everything the second thread uses. If compare(0) throws, the destructor
        // of a future from std::async waits for that thread before comparisons, sets and keep are
        // destroyed.
        std::future<void> others;
        if (sets.size() > 1)
            others = std::async(std::launch::async, [&] {
                for (std::size_t k = 1; k < sets.size(); ++k) compare(k);
            });
        compare(0);
        // Results may be read only after this wait, which also rethrows an error from the other
        // editions. With a single edition no task was started, and get() on an empty future would
        // be undefined, hence the check.
        if (others.valid()) others.get();
        // The results stand in ascending order of edition, whichever thread finished first.
        if (options.json)
            WriteJson(comparisons, out);
        else if (options.csv)
            WriteCsv(comparisons, out);
        else
            WriteText(comparisons, out);
        if (!options.html.empty()) {
            WriteHtmlReport(PathFromUtf8(options.html), comparisons, *before, *after,
                            {options.oldSide, options.newSide, CurrentLanguage()});
            // Goes to err so that out holds nothing but the JSON, CSV or text result.
            err << Say("报告已写入%1", "報告已寫入%1", "report written to %1", {options.html}) << '\n';
        }
        const bool differs = std::any_of(comparisons.begin(), comparisons.end(), [](const auto& c) { return c.Differs(); });
        return differs ? 1 : 0;
    } catch (const CompareError& error) {
        err << kProgramName << ": " << error.what() << '\n';
        return 2;
    }
}

}  // namespace kavelo::cli
