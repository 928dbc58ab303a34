/*
 * Translates between export formats and their names through one table, searched in either
 * direction.
 */
#include "export_format.h"

#include <array>
#include <utility>

namespace kavelo {

namespace {
constexpr std::array<std::pair<ExportFormat, std::string_view>, 5> kNames = {{
    {ExportFormat::Bmp, "bmp"},
    {ExportFormat::Gif, "gif"},
    {ExportFormat::Png, "png"},
    {ExportFormat::Apng, "apng"},
    {ExportFormat::Sheet, "sheet"},
}};
}  // namespace

std::string_view FormatName(ExportFormat format) {
    for (const auto& [value, name] : kNames)
        if (value == format) return name;
    // A value outside the table gives an empty name.
    return {};
}

// The match is exact and case-sensitive: "png" is found, "PNG" gives nullopt.
std::optional<ExportFormat> ParseFormat(std::string_view name) {
    for (const auto& [value, text] : kNames)
        if (text == name) return value;
    return std::nullopt;
}

}  // namespace kavelo
