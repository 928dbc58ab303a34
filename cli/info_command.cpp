#include "info_command.h"

#include <array>

#include "animation.h"
#include "catalogue.h"
#include "json_writer.h"
#include "open_game.h"
#include "palette_files.h"
#include "picture_reader.h"

namespace kavelo::cli {

namespace {
constexpr std::array<const char*, kArchiveKindCount> kKindNames = {"PictureIndex", "PictureData", "AnimationIndex",
                                                                    "AnimationData"};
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
        out << "{\"folder\": " << JsonString(game.folder()) << ", \"hints\": [";
        const auto& lines = game.hints().lines();
        for (std::size_t i = 0; i < lines.size(); ++i) out << (i ? ", " : "") << JsonString(lines[i]);
        out << "], \"palettes\": [";
        for (std::size_t i = 0; i < palettes.size(); ++i) out << (i ? ", " : "") << JsonString(palettes[i]);
        out << "], \"datasets\": [";
        for (int d = 0; d < kDataSetCount; ++d) {
            const auto set = static_cast<DataSet>(d);
            out << (d ? ", " : "") << "{\"dataset\": " << d << ", \"label\": " << JsonString(EditionLabels[d])
                << ", \"open\": [";
            for (int k = 0; k < kArchiveKindCount; ++k)
                out << (k ? ", " : "") << (table.IsOpen(set, static_cast<ArchiveKind>(k)) ? "true" : "false");
            out << "], \"pictures\": " << PictureCount(table, set) << ", \"animations\": " << AnimationCount(table, set)
                << "}";
        }
        out << "]}\n";
        return 0;
    }

    out << "folder: " << game.folder() << '\n';
    out << "hints:" << (game.hints().lines().empty() ? " (none)" : "") << '\n';
    for (const auto& line : game.hints().lines()) out << "  " << line << '\n';
    out << "palettes:" << (palettes.empty() ? " (none)" : "");
    for (const auto& name : palettes) out << ' ' << name;
    out << '\n';
    for (int d = 0; d < kDataSetCount; ++d) {
        const auto set = static_cast<DataSet>(d);
        out << "dataset " << d << " " << EditionLabels[d] << '\n';
        out << "  open:";
        for (int k = 0; k < kArchiveKindCount; ++k)
            out << ' ' << kKindNames[k] << '=' << (table.IsOpen(set, static_cast<ArchiveKind>(k)) ? "yes" : "no");
        out << "\n  pictures: " << PictureCount(table, set) << '\n';
        out << "  animations: " << AnimationCount(table, set) << '\n';
    }
    return 0;
}

}  // namespace kavelo::cli
