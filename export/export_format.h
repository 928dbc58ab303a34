#pragma once

#include <optional>
#include <string_view>

namespace kavelo {

// What a batch writes. Pictures take Bmp, Gif or Png; animations take all
// five: Gif one animated GIF, Bmp one BMP per run, Apng one animated PNG,
// Png one PNG per run on the common canvas, Sheet one packed PNG and its
// JSON description.
enum class ExportFormat { Bmp, Gif, Png, Apng, Sheet };

// The names the command line and the README use: "bmp", "gif", "png",
// "apng", "sheet".
std::string_view FormatName(ExportFormat format);
std::optional<ExportFormat> ParseFormat(std::string_view name);

// Whether a picture batch can write the format (Apng and Sheet are for
// animations only).
constexpr bool IsPictureFormat(ExportFormat format) {
    return format == ExportFormat::Bmp || format == ExportFormat::Gif || format == ExportFormat::Png;
}

}  // namespace kavelo
