#include "info_command.h"

#include <nlohmann/json.hpp>

#include <array>

#include "animation.h"
#include "catalogue.h"
#include "cli_texts.h"
#include "open_game.h"
#include "palette_files.h"
#include "picture_reader.h"

namespace kavelo::cli {

namespace {
constexpr std::array<const char*, kArchiveKindCount> kKindNames = {"PictureIndex", "PictureData", "AnimationIndex",
                                                                    "AnimationData"};
// The editions' names in the traditional form of the text output; the JSON
// keeps the originals.
constexpr std::array<const char*, kDataSetCount> kEditionLabelsTraditional = {"命運的開啟者", "龍之沙時計",
                                                                              "樂園之卵(精靈)", "樂園之卵"};
}

int RunInfo(const InfoOptions& options, std::ostream& out) {
    OpenGame open(options.gameFolder);
    ArchiveTable& table = open.table;
    GameFolder& game = open.game;
    // The palettes as the settings page resolves them: listed after the
    // archives, the first loaded (into a palette nobody uses here), problems
    // reported among the hints.
    const std::vector<std::string> palettes = ListPalettes(game, open.global);

    if (options.json) {
        nlohmann::ordered_json catalogue;
        catalogue["folder"] = game.folder();
        catalogue["hints"] = game.hints().lines();
        catalogue["palettes"] = palettes;
        nlohmann::ordered_json datasets = nlohmann::ordered_json::array();
        for (int d = 0; d < kDataSetCount; ++d) {
            const auto set = static_cast<DataSet>(d);
            nlohmann::ordered_json opened = nlohmann::ordered_json::array();
            for (int k = 0; k < kArchiveKindCount; ++k) opened.push_back(table.IsOpen(set, static_cast<ArchiveKind>(k)));
            datasets.push_back({{"dataset", d},
                                {"label", EditionLabels[d]},
                                {"open", std::move(opened)},
                                {"pictures", PictureCount(table, set)},
                                {"animations", AnimationCount(table, set)}});
        }
        catalogue["datasets"] = std::move(datasets);
        // A folder given in another encoding than UTF-8 shows its stray
        // bytes replaced rather than ending the command.
        out << catalogue.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
        return 0;
    }

    // The labels follow the language; the archive kinds are names, as in
    // the JSON.
    const char* none = Say(" (无)", " (無)", " (none)");
    const std::vector<std::string> hints = game.hints().lines();
    out << Say("文件夹: ", "文件夾: ", "folder: ") << game.folder() << '\n';
    out << Say("提示:", "提示:", "hints:") << (hints.empty() ? none : "") << '\n';
    for (const auto& line : hints) out << "  " << line << '\n';
    out << Say("调色板:", "調色板:", "palettes:") << (palettes.empty() ? none : "");
    for (const auto& name : palettes) out << ' ' << name;
    out << '\n';
    for (int d = 0; d < kDataSetCount; ++d) {
        const auto set = static_cast<DataSet>(d);
        out << Say("数据集 ", "數據集 ", "dataset ") << d << " " << Say(EditionLabels[d], kEditionLabelsTraditional[d], EditionLabels[d]) << '\n';
        out << Say("  已打开:", "  已打開:", "  open:");
        for (int k = 0; k < kArchiveKindCount; ++k)
            out << ' ' << kKindNames[k] << '='
                << (table.IsOpen(set, static_cast<ArchiveKind>(k)) ? Say("是", "是", "yes") : Say("否", "否", "no"));
        out << Say("\n  图片: ", "\n  圖片: ", "\n  pictures: ") << PictureCount(table, set) << '\n';
        out << Say("  动画: ", "  動畫: ", "  animations: ") << AnimationCount(table, set) << '\n';
    }
    return 0;
}

}  // namespace kavelo::cli
