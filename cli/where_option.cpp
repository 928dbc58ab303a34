#include "where_option.h"

namespace kavelo::cli {

bool ParseWhere(const std::string& text, bool given, std::optional<PictureFilter>& filter, std::ostream& err) {
    filter.reset();
    if (!given) return true;
    try {
        filter = PictureFilter::Parse(text);
        return true;
    } catch (const FilterError& error) {
        // The text and a caret under the column of the mistake, as compilers
        // show theirs. Tabs and line breaks are shown as spaces so that the
        // caret stays under its character.
        std::string shown = text;
        for (char& c : shown)
            if (c == '\t' || c == '\n' || c == '\r') c = ' ';
        err << "kavelo-cli: --where: " << error.what() << '\n'
            << "  " << shown << '\n'
            << "  " << std::string(error.column() - 1, ' ') << "^\n";
        return false;
    }
}

}  // namespace kavelo::cli
