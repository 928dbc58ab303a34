#include "where_option.h"

#include "cli_texts.h"

namespace kavelo::cli {

std::string WhereHelp() {
    return Say("只导出字段符合条件的图片, 例如 \"width>=64 and height<32\"、\"mapNumber=12000\"、"
               "\"index=100..199 or paletteLength>0\"、\"not passable=0\"",
               "只導出字段符合條件的圖片, 例如 \"width>=64 and height<32\"、\"mapNumber=12000\"、"
               "\"index=100..199 or paletteLength>0\"、\"not passable=0\"",
               "Only pictures whose fields match, e.g. \"width>=64 and height<32\", \"mapNumber=12000\", "
               "\"index=100..199 or paletteLength>0\", \"not passable=0\"");
}

bool ParseWhere(const std::string& text, bool given, std::optional<PictureFilter>& filter, std::ostream& err,
                const FilterStatus* status) {
    filter.reset();
    if (!given) return true;
    try {
        filter = PictureFilter::Parse(text, status);
        return true;
    } catch (const FilterError& error) {
        // The text and a caret under the column of the mistake, as compilers
        // show theirs. Tabs and line breaks are shown as spaces so that the
        // caret stays under its character.
        std::string shown = text;
        for (char& c : shown)
            if (c == '\t' || c == '\n' || c == '\r') c = ' ';
        err << kProgramName << ": --where: " << error.what() << '\n'
            << "  " << shown << '\n'
            << "  " << std::string(error.column() - 1, ' ') << "^\n";
        return false;
    }
}

}  // namespace kavelo::cli
