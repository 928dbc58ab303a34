/*
 * Declares the list subcommand and prints the pictures of one edition. RunList checks the edition
 * and the filter before it opens the game folder, then hands each scanned picture that passes the
 * filter to a ListWriter. The writer gathers text in memory and passes it to the stream in pieces.
 * Its calls must run Begin, then Add per picture, then End, because End closes the JSON array and
 * writes out what is still gathered.
 */
#include "list_command.h"

#include <CLI/CLI.hpp>

#include <array>
#include <charconv>
#include <optional>

#include <nlohmann/json.hpp>

#include "archive_error.h"
#include "cli_texts.h"
#include "data_set.h"
#include "open_game.h"
#include "picture_fields.h"
#include "picture_reader.h"
#include "where_option.h"

namespace kavelo::cli {

namespace {

// Output is gathered and handed to the stream in pieces of about this size:
// one stream call per line made a listing of 100 000 pictures twice as slow.
constexpr std::size_t kFlushBytes = 64 * 1024;

// Columns of the plain table: wide enough for the values the game uses, so
// that most lines line up; a wider value pushes its line to the right.
constexpr std::array<int, kPictureFieldCount> kColumnWidths = {7, 10, 10, 10, 7, 7, 6, 6, 13, 14, 8, 10, 7, 13};

enum class Style { Table, Csv, Json };

class ListWriter {
public:
    // The stream is kept by reference, so it must outlive the writer.
    ListWriter(std::ostream& out, Style style) : out_(out), style_(style) {}

    void Begin() {
        if (style_ == Style::Json) {
            // No line break yet: the first object brings its own, so an empty listing comes out as
            // "[]".
            text_ += '[';
            return;
        }
        for (int f = 0; f < kPictureFieldCount; ++f) {
            const char* name = kPictureFieldNames[static_cast<std::size_t>(f)];
            if (style_ == Style::Csv) {
                text_ += name;
                text_ += ',';
            } else {
                // Names are padded by the same rule as the values in Add, which right-aligns both
                // in their column.
                Pad(std::char_traits<char>::length(name), f);
                text_ += name;
            }
        }
        // In CSV the last field name has already left a comma, so the error column needs no
        // separator of its own.
        text_ += style_ == Style::Csv ? "error\n" : "  error\n";
    }

    void Add(const PictureFields& fields) {
        if (style_ == Style::Json) return AddJson(fields);
        for (int f = 0; f < kPictureFieldCount; ++f) {
            const auto field = static_cast<PictureField>(f);
            // Room for any 64-bit integer: at most 20 characters with its sign, so to_chars cannot
            // run out of space.
            char digits[24];
            std::size_t length = 0;
            // In CSV a missing value keeps length 0 and only its comma is written, which leaves
            // the later columns in their places.
            if (fields.Has(field)) {
                length = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, fields[field]).ptr - digits);
            } else if (style_ == Style::Table) {
                digits[0] = '-';  // no value: the data header could not be read
                length = 1;
            }
            if (style_ == Style::Table) Pad(length, f);
            text_.append(digits, length);
            if (style_ == Style::Csv) text_ += ',';
        }
        if (style_ == Style::Csv) {
            // Written even when empty, so that a CSV row has as many columns as the header line.
            text_ += CsvText(fields.error);
        } else if (!fields.error.empty()) {
            text_ += "  ";
            text_ += fields.error;
        }
        text_ += '\n';
        Flush(false);
    }

    // listed counts the pictures given to Add, total those scanned. Both texts number their
    // parameters, so the Chinese one can name the total first.
    void End(std::size_t listed, std::size_t total, bool filtered) {
        if (style_ == Style::Json) {
            // Objects end without a line break, so one is needed before the bracket unless the
            // array is empty.
            text_ += listed == 0 ? "]\n" : "\n]\n";
        } else if (style_ == Style::Table) {
            // A count for the person reading; CSV and JSON stay pure data.
            text_ += filtered ? Say("%2幅图片中有%1幅符合", "%2幅圖片中有%1幅符合", "%1 of %2 pictures match",
                                    {std::to_string(listed), std::to_string(total)})
                              : Say("%1幅图片", "%1幅圖片", "%1 pictures", {std::to_string(total)});
            text_ += '\n';
        }
        Flush(true);
    }

private:
    void AddJson(const PictureFields& fields) {
        // One object per picture, fields in listing order; the array around
        // them is streamed so that a large edition never sits in memory whole.
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        for (int f = 0; f < kPictureFieldCount; ++f) {
            const auto field = static_cast<PictureField>(f);
            // A field without a value is left out of the object instead of being written as null.
            if (fields.Has(field)) object[kPictureFieldNames[static_cast<std::size_t>(f)]] = fields[field];
        }
        if (!fields.error.empty()) object["error"] = fields.error;
        // The separator goes before each object but the first, so no comma is left over at the
        // end, whose place is not known while streaming.
        text_ += first_ ? "\n" : ",\n";
        first_ = false;
        // An indent of -1 keeps each object on one line. The replace handler puts U+FFFD for
        // invalid UTF-8 in an error text, where the default handler would throw and break off the
        // listing.
        text_ += object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        Flush(false);
    }

    void Pad(std::size_t length, int field) {
        const auto width = static_cast<std::size_t>(kColumnWidths[static_cast<std::size_t>(field)]);
        // Each column but the first gets one separating space, even when the value fills its
        // width: 3 characters in a later column of width 10 give 1 + 7 spaces. The comparison
        // keeps the unsigned subtraction from wrapping for wider values.
        text_.append((field > 0 ? 1 : 0) + (length < width ? width - length : 0), ' ');
    }

    static std::string CsvText(const std::string& text) {
        // Only text with a comma, quote or line break needs quoting; quotes inside are doubled, so
        // a,"b" becomes "a,""b""".
        if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
        std::string quoted = "\"";
        for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        return quoted + '"';
    }

    void Flush(bool always) {
        // Add and AddJson call this after a whole record, so a piece may exceed kFlushBytes by
        // part of a record. Only End forces out the rest.
        if (!always && text_.size() < kFlushBytes) return;
        out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
        text_.clear();
    }

    std::ostream& out_;
    Style style_;
    std::string text_;
    bool first_ = true;
};

}  // namespace

CLI::App* AddListCommand(CLI::App& app, ListOptions& options) {
    auto* command =
        app.add_subcommand("list", Say("列出一个版本的图片及其索引字段",
                                       "列出一個版本的圖片及其索引字段", "List the pictures of an edition with their index fields"));
    command->add_option("GAMEDIR", options.gameFolder, Say("游戏的安装文件夹",
                                                           "遊戲的安裝文件夾", "The game's installation folder"))->required();
    command->add_option("--dataset", options.dataset, Say("版本: 0 Base, 1 Ex, 2 V3, 3 Puk2",
                                                          "版本: 0 Base, 1 Ex, 2 V3, 3 Puk2", "Edition: 0 Base, 1 Ex, 2 V3, 3 Puk2"))
        ->required()
        ->check(CLI::Range(0, kDataSetCount - 1));
    // The callback runs only when the option is present, which tells an empty filter text from no
    // filter. options is captured by reference and must live until parsing is done.
    command->add_option("--where", options.where, WhereHelp())->each([&options](const std::string&) {
        options.whereGiven = true;
    });
    auto* json = command->add_flag("--json", options.json,
                                   Say("输出 JSON 数组, 每幅图片一个对象",
                                       "輸出 JSON 數組, 每幅圖片一個對象", "Print a JSON array, one object per picture"));
    auto* csv = command->add_flag("--csv", options.csv, Say("输出带标题行的 CSV",
                                                            "輸出帶標題行的 CSV", "Print CSV with a header line"));
    json->excludes(csv);
    return command;
}

int RunList(const ListOptions& options, std::ostream& out, std::ostream& err) {
    // Checked here too, since the cast to DataSet below relies on it and a caller need not come
    // through the option parser.
    if (!IsValidDataSet(options.dataset)) return 2;
    std::optional<PictureFilter> filter;
    // ParseWhere has already reported the mistake on err.
    if (!ParseWhere(options.where, options.whereGiven, filter, err)) return 2;
    const auto set = static_cast<DataSet>(options.dataset);

    OpenGame open(options.gameFolder);
    // Both archives are needed: the fields come from the index, the header values from the data.
    if (!open.table.IsOpen(set, ArchiveKind::PictureIndex) || !open.table.IsOpen(set, ArchiveKind::PictureData)) {
        // GameFolderThere prints its own message, so a missing folder is reported once and without
        // the archive hints.
        if (!GameFolderThere(open.game.Root(), err)) return 1;
        err << kProgramName << ": "
            << Say("数据集%1的图片档案未打开", "數據集%1的圖片檔案未打開", "the picture archives of dataset %1 are not open",
                   {std::to_string(options.dataset)})
            << '\n';
        PrintHints(open.game, err);
        return 1;
    }

    ListWriter writer(out, options.json ? Style::Json : (options.csv ? Style::Csv : Style::Table));
    std::size_t listed = 0;
    std::size_t total = 0;
    writer.Begin();
    // The data headers are read for every listed picture: their two fields
    // are part of each line.
    ScanPictures(open.table, set, true, [&](const PictureFields& fields) {
        // Counted before the filter, so that End can say how many of all pictures matched.
        ++total;
        if (filter && !filter->Matches(fields)) return;
        ++listed;
        writer.Add(fields);
    });
    writer.End(listed, total, filter.has_value());
    return 0;
}

}  // namespace kavelo::cli
