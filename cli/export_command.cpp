#include "export_command.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

#include "animation.h"
#include "archive_error.h"
#include "batch.h"
#include "catalogue.h"
#include "open_game.h"
#include "palette_files.h"
#include "picture_fields.h"
#include "picture_reader.h"
#include "where_option.h"

namespace kavelo::cli {

namespace {

constexpr const char* kAllItems = "all";
constexpr const char* kProgramName = "kavelo-cli";

// The progress line on a terminal: one line on stderr rewritten in place,
// at most ten times a second, erased when the batch ends.
class ProgressLine : public BatchProgress {
public:
    ProgressLine(std::ostream& err, const char* what) : err_(err), what_(what) {}
    ~ProgressLine() override { Clear(); }

    // Erases the line, so that what follows starts on a clean line.
    void Clear() {
        if (shown_) err_ << "\r\x1b[2K" << std::flush;
        shown_ = false;
    }

    void progress(std::int32_t done, std::int32_t total) override {
        const auto now = std::chrono::steady_clock::now();
        if (shown_ && done < total && now - last_ < std::chrono::milliseconds(100)) return;
        last_ = now;
        shown_ = true;
        err_ << "\rexporting " << what_ << ": " << done << "/" << total << std::flush;
    }
    bool cancelled() override { return false; }

private:
    std::ostream& err_;
    const char* what_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point last_{};
};

void PrintHints(const GameFolder& game, std::ostream& err) {
    for (const auto& line : game.hints().lines()) err << "  " << line << '\n';
}

// The global palette as the settings page loads it: the named file, or the
// first in sorted order. False, with a message, when the named one fails.
bool LoadGlobalPalette(OpenGame& open, const std::string& name, std::ostream& err) {
    const auto names = ListPalettes(open.game, open.global);
    if (!name.empty()) {
        if (!LoadPalette(open.game, name, open.global)) {
            err << kProgramName << ": cannot load the palette " << name << '\n';
            PrintHints(open.game, err);
            return false;
        }
    } else if (names.empty()) {
        err << kProgramName << ": warning: 未找到调色板文件; pictures without their own palette come out black\n";
    }
    return true;
}

bool ArchivesOpen(OpenGame& open, DataSet set, bool animations, std::ostream& err) {
    bool ok = open.table.IsOpen(set, ArchiveKind::PictureIndex) && open.table.IsOpen(set, ArchiveKind::PictureData);
    if (animations)
        ok = ok && open.table.IsOpen(set, ArchiveKind::AnimationIndex) &&
             open.table.IsOpen(set, ArchiveKind::AnimationData);
    if (!ok) {
        err << kProgramName << ": the " << (animations ? "picture and animation" : "picture")
            << " archives of dataset " << static_cast<int>(set) << " are not open\n";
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
    if (const auto format = ParseFormat(name)) return *format;
    return flag ? withFlag : without;
}

int Finish(const BatchResult& result, const ExportTarget& target, const std::string& items, std::ostream& out,
           std::ostream& err) {
    out << "wrote " << result.filesWritten << (result.filesWritten == 1 ? " file" : " files") << " (" << items
        << ") to " << (target.folder.empty() ? "./" : target.folder) << '\n';
    if (!result.failure.empty()) {
        err << result.failure << '\n';
        return 1;
    }
    return 0;
}

void AddWhereOption(CLI::App& command, std::string& where, bool& given, const char* help) {
    command.add_option("--where", where, help)->each([&given](const std::string&) { given = true; });
}

// "; 12 of 500 matched --where" for a filtered batch.
std::string Matched(const BatchResult& result, const std::optional<PictureFilter>& filter) {
    if (!filter) return "";
    const std::int32_t handled = result.itemsWritten + result.itemsSkipped + result.itemsNotMatching;
    return "; " + std::to_string(handled - result.itemsNotMatching) + " of " + std::to_string(handled) +
           " matched --where";
}

CLI::Validator CountValidator() {
    return CLI::Validator(
        [](std::string& text) {
            return ParseCount(text) ? std::string() : "must be 1 to " + std::to_string(kMaxBatchCount) + " or all";
        },
        "1-5000|all", "COUNT");
}

void AddCommonOptions(CLI::App& command, std::string& gameFolder, int& dataset, std::string& count, std::string& out,
                      std::string& prefix, std::string& palette, std::int32_t& jobs) {
    command.add_option("GAMEDIR", gameFolder, "The game's installation folder")->required();
    command.add_option("--dataset", dataset, "Edition: 0 Base, 1 Ex, 2 V3, 3 Puk2")
        ->required()
        ->check(CLI::Range(0, kDataSetCount - 1));
    command.add_option("--count", count, "How many items: 1 to 5000, or all for the rest of the dataset")
        ->required()
        ->check(CountValidator());
    command.add_option("--out", out, "Output folder (default: the current folder)");
    command.add_option("--prefix", prefix, "File-name prefix")->capture_default_str();
    command.add_option("--palette", palette, "Global palette file in BIN/PAL (default: the first in sorted order)");
    command.add_option("--jobs", jobs, "Threads that encode and write the files (default: one per core)")
        ->capture_default_str()
        ->check(CLI::Range(1, kMaxJobs));
}

}  // namespace

std::int32_t DefaultJobs() {
    const auto cores = static_cast<std::int32_t>(std::min<unsigned>(std::thread::hardware_concurrency(), kMaxJobs));
    return std::max(cores, 1);
}

std::optional<std::int32_t> ParseCount(const std::string& text) {
    if (text == kAllItems) return std::numeric_limits<std::int32_t>::max();
    if (text.empty() || text.size() > 4) return std::nullopt;
    std::int32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > kMaxBatchCount) return std::nullopt;
    return value;
}

CLI::App* AddExportPicturesCommand(CLI::App& app, ExportPicturesOptions& options) {
    auto* command = app.add_subcommand("export-pictures", "Write pictures as BMP, GIF or PNG files");
    AddCommonOptions(*command, options.gameFolder, options.dataset, options.count, options.out, options.prefix,
                     options.palette, options.jobs);
    command->add_option("--from", options.from, "Physical number of the first picture")
        ->required()
        ->check(CLI::NonNegativeNumber);
    auto* format = command->add_option("--format", options.format, "bmp (default), gif or png")
                       ->check(CLI::IsMember({"bmp", "gif", "png"}));
    command->add_flag("--gif", options.gif, "The same as --format gif")->excludes(format);
    AddWhereOption(*command, options.where, options.whereGiven, kWhereHelp);
    return command;
}

CLI::App* AddExportAnimationsCommand(CLI::App& app, ExportAnimationsOptions& options) {
    auto* command =
        app.add_subcommand("export-animations", "Write animations as animated GIF, BMP, APNG, PNG or sprite sheet files");
    AddCommonOptions(*command, options.gameFolder, options.dataset, options.count, options.out, options.prefix,
                     options.palette, options.jobs);
    command->add_option("--from", options.from, "Physical number of the first animation, as the animation page counts")
        ->required()
        ->check(CLI::NonNegativeNumber);
    command->add_option("--direction", options.direction, "Direction number")->required();
    command->add_option("--action", options.action, "Action number")->required();
    auto* format = command
                       ->add_option("--format", options.format,
                                    "gif (default: one animated GIF), bmp (one BMP per run), apng (one animated PNG), "
                                    "png (one PNG per run on a common canvas) or sheet (a sprite sheet PNG and its "
                                    "JSON)")
                       ->check(CLI::IsMember({"gif", "bmp", "apng", "png", "sheet"}));
    command->add_flag("--bmp", options.bmp, "The same as --format bmp")->excludes(format);
    AddWhereOption(*command, options.where, options.whereGiven,
                   "Only records whose first frame's picture (in this direction and action) matches, "
                   "e.g. \"mapNumber=12000\" or \"width>=64 and height<32\"");
    return command;
}

int RunExportPictures(const ExportPicturesOptions& options, std::ostream& out, std::ostream& err, bool terminal) {
    const auto count = ParseCount(options.count);
    if (!count || !IsValidDataSet(options.dataset) || options.from < 0) return 2;
    std::optional<PictureFilter> filter;
    if (!ParseWhere(options.where, options.whereGiven, filter, err)) return 2;
    const auto set = static_cast<DataSet>(options.dataset);

    OpenGame open(options.gameFolder);
    if (!ArchivesOpen(open, set, false, err) || !LoadGlobalPalette(open, options.palette, err)) return 1;
    const std::int32_t pictures = PictureCount(open.table, set);
    if (options.from >= pictures) {
        err << kProgramName << ": dataset " << options.dataset << " has " << pictures << " pictures; picture "
            << options.from << " does not exist\n";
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
    const std::int64_t total = std::min<std::int64_t>(*count, std::int64_t{pictures} - options.from);
    ProgressLine line(err, "pictures");
    // Item 0 is picture `from` read with its own palette, as the picture
    // page holds it after showing it.
    const BatchResult result = ExportPictures(batch, nullptr, open.table, open.global,
                                              terminal && total >= kProgressLineThreshold ? &line : nullptr);
    line.Clear();
    return Finish(result, batch.target, std::to_string(result.itemsWritten) + " pictures" + Matched(result, filter), out,
                  err);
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
    if (options.from >= animations) {
        err << kProgramName << ": dataset " << options.dataset << " has " << std::max(animations, 0)
            << " animations; animation " << options.from << " does not exist\n";
        return 1;
    }

    AnimationBatch batch{Target(options.out, options.prefix,
                                      ChosenFormat(options.format, options.bmp, ExportFormat::Bmp, ExportFormat::Gif),
                                      options.jobs), set,
                               options.from + RecordBase(set), options.direction, options.action, *count};
    const std::int64_t total = std::min<std::int64_t>(*count, std::int64_t{animations} - options.from);
    ProgressLine line(err, "animations");
    AnimationLibrary library(open.table);
    if (filter)
        batch.where = [&](std::int32_t record) {
            // A record whose first frame cannot be found is not passed over
            // here: loading it fails, and it is skipped as without a filter.
            const auto picture = library.FirstFramePicture(set, record, batch.direction, batch.action);
            if (!picture) return true;
            try {
                return filter->Matches(ReadPictureFields(open.table, set, *picture, filter->UsesDataHeader()));
            } catch (const ArchiveError&) {
                return true;
            }
        };
    const BatchResult result = ExportAnimations(batch, nullptr, library, open.table, open.global,
                                                terminal && total >= kProgressLineThreshold ? &line : nullptr);
    line.Clear();
    // Records without this direction and action, or that cannot be read,
    // are skipped as the animation page skips them.
    return Finish(result, batch.target,
                  std::to_string(result.itemsWritten) + " animations, " + std::to_string(result.itemsSkipped) +
                      " records skipped" + Matched(result, filter),
                  out, err);
}

}  // namespace kavelo::cli
