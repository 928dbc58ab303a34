/*
 * Declares the import and restore subcommands and carries them out. The Add functions bind
 * command-line words to an options struct, and the Run functions later read that struct and turn
 * the outcome into an exit status. Import works in one direction: open the game, load a palette,
 * collect the source pictures, plan the whole change, print it, and only then write. Both the dry
 * run and the new-installation run branch off after the plan, so they report the same lines as an
 * import in place.
 */
#include "import_command.h"

#include <CLI/CLI.hpp>

#include "native_path.h"
#include "cli_texts.h"
#include "export_command.h"
#include "image_file.h"
#include "import_writer.h"
#include "open_game.h"
#include "pack_error.h"
#include "palette_files.h"
#include "picture_import.h"

namespace kavelo::cli {

namespace {

// "1 picture", "2 pictures".
std::string Count(std::int64_t n) {
    // Only the English text has a singular: 1 gives "1 picture", while 0 and 2 give "0 pictures"
    // and "2 pictures".
    return Say("%1幅图片", "%1幅圖片", n == 1 ? "%1 picture" : "%1 pictures", {std::to_string(n)});
}

std::string Size(std::int32_t width, std::int32_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// One line per picture: what it becomes, or that it stays.
void Describe(const CheckedPicture& picture, std::ostream& out) {
    // Both messages below share this list, so its order is fixed by their placeholders: %3 and %4
    // are the new and old size, %5 and %6 the new and old byte count. The unchanged message uses
    // just the first two.
    const std::vector<std::string> args = {std::to_string(picture.number), Utf8FromPath(picture.file),
                                           Size(picture.info.width, picture.info.height),
                                           Size(picture.old.info.width, picture.old.info.height),
                                           std::to_string(picture.record.size()),
                                           std::to_string(picture.old.info.dataLength)};
    if (picture.unchanged)
        out << Say("图片%1 ← %2: 未改变", "圖片%1 ← %2: 未改變", "picture %1 <- %2: unchanged", args) << '\n';
    else
        out << Say("图片%1 ← %2: %3(原%4), 数据%5字节(原%6)",
                   "圖片%1 ← %2: %3(原%4), 數據%5字節(原%6)", "picture %1 <- %2: %3 (was %4), %5 bytes of data (was %6)",
                   args)
            << '\n';
    // This stands outside the choice above, so an unchanged picture also gets the line when
    // --nearest altered pixels in it. A count of zero prints nothing.
    if (picture.nearestPixels > 0)
        out << "  "
            << Say("--nearest 改变了%1个像素的颜色", "--nearest 改變了%1個像素的顏色", "--nearest changed the colour of %1 pixels",
                   {std::to_string(picture.nearestPixels)})
            << '\n';
}

}  // namespace

// CLI11 keeps references to the fields of options and fills them while parsing, so the struct must
// outlive the parse. The returned pointer stays owned by app.
CLI::App* AddImportCommand(CLI::App& app, ImportOptions& options) {
    auto* command = app.add_subcommand(
        "import", Say("把编辑过的 PNG 或 BMP 图片导入回安装目录(先做备份)", "把編輯過的 PNG 或 BMP 圖片導入回安裝目錄(先做備份)",
                      "Put edited PNG or BMP pictures back into an installation (after a backup)"));
    command->add_option("GAMEDIR", options.gameFolder, Say("游戏的安装文件夹", "遊戲的安裝文件夾", "The game's installation folder"))
        ->required();
    // Binding to a vector lets the option take several values: the first positional word goes to
    // GAMEDIR and the ones after it land here.
    command->add_option("PATH", options.paths,
                        Say("PNG 或 BMP 文件, 或其所在文件夹; 文件名与 export-pictures 写的相同(前缀、数据集、编号)",
                            "PNG 或 BMP 文件, 或其所在文件夾; 文件名與 export-pictures 寫的相同(前綴、數據集、編號)",
                            "PNG or BMP files, or folders of them, named as export-pictures names them (prefix, "
                            "edition, number)"))
        ->required();
    // CLI::Range includes both ends, hence the minus one: with four editions it accepts 0 to 3.
    // RunImport casts the number to DataSet without checking it again.
    command->add_option("--dataset", options.dataset, Say("版本: 0 Base, 1 Ex, 2 V3, 3 Puk2",
                                                          "版本: 0 Base, 1 Ex, 2 V3, 3 Puk2", "Edition: 0 Base, 1 Ex, 2 V3, 3 Puk2"))
        ->required()
        ->check(CLI::Range(0, kDataSetCount - 1));
    // capture_default_str records the value the field holds at this moment for the help text, so a
    // default must be in the struct before this call.
    command->add_option("--prefix", options.prefix, Say("文件名前缀", "文件名前綴", "File-name prefix"))
        ->capture_default_str()
        ->check(PrefixValidator());
    // No check is attached here: a palette that cannot be loaded shows up in RunImport as exit
    // status 1, not as a usage error.
    command->add_option("--palette", options.palette,
                        Say("没有自带调色板的图片所用的 BIN/PAL 全局调色板文件(默认: 按名称排序的第一个, 与导出相同)",
                            "沒有自帶調色板的圖片所用的 BIN/PAL 全局調色板文件(默認: 按名稱排序的第一個, 與導出相同)",
                            "Global palette file in BIN/PAL for pictures without their own (default: the first in "
                            "sorted order, as export takes it)"));
    command->add_flag("--nearest", options.nearest,
                      Say("把调色板中没有的颜色映射到最接近的颜色(并报告改变的像素数)", "把調色板中沒有的顏色映射到最接近的顏色(並報告改變的像素數)",
                          "Map colours the palette lacks to the nearest one (and report how many pixels changed)"));
    command->add_flag("--dry-run", options.dryRun,
                      Say("只显示会改变什么, 不写入任何内容", "只顯示會改變什麼, 不寫入任何內容", "Show what would change and write nothing"));
    // May be combined with --dry-run, which then wins: RunImport returns before it looks at this
    // folder.
    command->add_option("--out", options.out,
                        Say("写成一个新的完整安装目录(不存在或为空的文件夹), 原安装目录不变; 未改变的文件尽量使用硬链接",
                            "寫成一個新的完整安裝目錄(不存在或為空的文件夾), 原安裝目錄不變; 未改變的文件儘量使用硬鏈接",
                            "Write a complete new installation there (a missing or empty folder) and leave the "
                            "original alone; untouched files are hard-linked where possible"));
    command->footer(Say("只改变图片数据、宽度和高度; 编号、偏移、占地、可穿越标志和地图编号保持不变。"
                        "撤销: kavelo-cli restore GAMEDIR",
                        "只改變圖片數據、寬度和高度; 編號、偏移、佔地、可穿越標誌和地圖編號保持不變。"
                        "撤銷: kavelo-cli restore GAMEDIR",
                        "Only the picture data, width and height change; the number, offsets, footprint, passable "
                        "flag and map number stay. To undo: kavelo-cli restore GAMEDIR"));
    return command;
}

CLI::App* AddRestoreCommand(CLI::App& app, RestoreOptions& options) {
    auto* command = app.add_subcommand(
        "restore", Say("把安装目录恢复到某次导入之前的状态",
                       "把安裝目錄恢復到某次導入之前的狀態", "Put an installation back as it was before an import"));
    command->add_option("GAMEDIR", options.gameFolder, Say("游戏的安装文件夹", "遊戲的安裝文件夾", "The game's installation folder"))
        ->required();
    command->add_option("--backup", options.backup,
                        Say("kavelo-backup 中的备份名(默认: 最新的)",
                            "kavelo-backup 中的備份名(默認: 最新的)", "Name of the backup in kavelo-backup (default: the latest)"));
    command->add_flag("--list", options.list, Say("列出备份, 不恢复", "列出備份, 不恢復", "List the backups and restore nothing"));
    return command;
}

int RunImport(const ImportOptions& options, std::ostream& out, std::ostream& err) {
    try {
        OpenGame open(options.gameFolder);
        const auto set = static_cast<DataSet>(options.dataset);
        const std::filesystem::path root = open.game.Root();
        // Run first because it loads the default palette into open.global; a palette named by
        // --palette is then loaded into the same object.
        ListPalettes(open.game, open.global);
        // An empty name skips the load and keeps the default. A named palette that fails ends the
        // run, since going on would match colours against a palette the user did not choose.
        if (!options.palette.empty() && !LoadPalette(open.game, options.palette, open.global)) {
            err << kProgramName << ": " << Say("无法加载调色板%1",
                                               "無法加載調色板%1", "cannot load the palette %1", {options.palette})
                << '\n';
            PrintHints(open.game, err);
            return 1;
        }
        // A picture needs both its index entry and its data, so one closed archive of the pair is
        // enough to stop. The animation archives are not asked for.
        if (!open.table.IsOpen(set, ArchiveKind::PictureIndex) || !open.table.IsOpen(set, ArchiveKind::PictureData)) {
            // When the folder check fails, the run ends here without the archive message and the
            // hints.
            if (!GameFolderThere(open.game.Root(), err)) return 1;
            err << kProgramName << ": " << MessageText(PackMessage::ArchivesNotOpen, {std::to_string(options.dataset)})
                << '\n';
            PrintHints(open.game, err);
            return 1;
        }
        std::vector<std::filesystem::path> paths;
        for (const auto& path : options.paths) paths.push_back(PathFromUtf8(path));
        // An empty prefix falls back to "KV", so --prefix "" looks for the default names.
        // PictureCount reads the table, which must still be open here.
        const auto sources = CollectSources(paths, options.prefix.empty() ? "KV" : options.prefix, set,
                                            PictureCount(open.table, set));
        // Needs the palette loaded above and the archives still open, so it has to come before
        // CloseAll.
        ImportPlan plan = PlanImport(root, open.table, set, sources, open.global, options.nearest);
        for (const auto& picture : plan.pictures) Describe(picture, out);
        // Taken now because the --out branch moves the plan away before its summary is printed.
        // With 5 pictures of which 2 change, the list starts "2 pictures", "3".
        const std::vector<std::string> counts = {Count(plan.Changed()),
                                                 std::to_string(plan.pictures.size() - plan.Changed()),
                                                 std::to_string(options.dataset)};
        // Placed after planning so that a dry run meets the same planning errors as a real import.
        if (options.dryRun) {
            out << Say("将导入%1到数据集%3(%2幅未改变); 未写入任何内容", "將導入%1到數據集%3(%2幅未改變); 未寫入任何內容",
                       "would import %1 into dataset %3 (%2 unchanged); nothing written", counts)
                << '\n';
            return 0;
        }
        // The plan holds what it read; the files it replaces must not be
        // held open by us while they are (Windows would refuse, and the
        // copy of --out shares the original's files through hard links).
        open.table.CloseAll();
        WriteResult result;
        if (!options.out.empty()) {
            const auto target = PathFromUtf8(options.out);
            // The copy must exist before the plan is pointed at it, as ApplyImport then works on
            // the files under target.
            CopyInstallation(root, target);
            // No backup is asked for, because the original installation remains as it was. The
            // plan is moved from and must not be used afterwards.
            result = ApplyImport(MovePlan(std::move(plan), target), {.backup = false});
            out << Say("已导入%1到数据集%3(%2幅未改变), 写入新安装目录%4", "已導入%1到數據集%3(%2幅未改變), 寫入新安裝目錄%4",
                       "imported %1 into dataset %3 (%2 unchanged), in the new installation %4",
                       {counts[0], counts[1], counts[2], options.out})
                << '\n';
            return 0;
        }
        result = ApplyImport(plan);
        out << Say("已导入%1到数据集%3(%2幅未改变)", "已導入%1到數據集%3(%2幅未改變)", "imported %1 into dataset %3 (%2 unchanged)", counts);
        // The line is left open above so that the undo hint can join it. Without a backup name
        // there is no command to offer, and the line just ends.
        if (!result.backupName.empty())
            out << Say("; 备份 %1, 撤销: kavelo-cli restore %2 --backup %1",
                       "; 備份 %1, 撤銷: kavelo-cli restore %2 --backup %1",
                       "; backup %1, to undo: kavelo-cli restore %2 --backup %1",
                       {result.backupName, options.gameFolder});
        out << '\n';
        return 0;
    } catch (const PackError& error) {
        // Failures thrown as PackError anywhere above, including while opening the game, end as
        // one message and status 1; other exceptions pass through.
        err << kProgramName << ": " << error.what() << '\n';
        return 1;
    }
}

// Unlike RunImport, this makes no OpenGame, so it holds no archive open itself while the files are
// put back.
int RunRestore(const RestoreOptions& options, std::ostream& out, std::ostream& err) {
    const std::filesystem::path root = GameRootOf(options.gameFolder);
    if (!GameFolderThere(root, err)) return 1;
    // --list wins over --backup and returns before anything is restored. With no backups it prints
    // nothing and still gives 0.
    if (options.list) {
        for (const auto& name : ListBackups(root)) out << name << '\n';
        return 0;
    }
    try {
        const RestoreResult result = RestoreBackup(root, options.backup);
        // The name comes from the result, not from the options, so the user learns which backup
        // was taken when --backup was left out.
        out << Say("已按备份 %1 恢复 %2 和 %3", "已按備份 %1 恢復 %2 和 %3", "restored %2 and %3 from the backup %1",
                   {result.backupName, Utf8FromPath(result.indexFile), Utf8FromPath(result.dataFile)})
            << '\n';
        return 0;
    } catch (const PackError& error) {
        err << kProgramName << ": " << error.what() << '\n';
        return 1;
    }
}

}  // namespace kavelo::cli
