/*
 * Packs the pictures of an animation's runs into one sheet of colour indices and writes it as a
 * PNG with a JSON file beside it. SaveAnimationAsSheet drives the work: PackSheet fixes a place
 * for each run, the pixels are copied there, and SheetJson describes the same layout. Runs,
 * durations and places are matched by position alone, so all three must stay in run order.
 * AnchorOf is called separately, before the offsets are normalised, and its result comes back in
 * through SheetSource.
 */
#include "sprite_sheet.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "export_error.h"
#include "native_path.h"
#include "png_writer.h"

#ifndef KAVELO_VERSION
// Used when the build defines no version; the JSON then says "unknown" in meta.version.
#define KAVELO_VERSION "unknown"
#endif

namespace kavelo {

namespace {

constexpr const char* kAppName = "Kavelo";
// Colour indices of 8 bits with a palette: the name sprite editors give
// indexed sheets.
constexpr const char* kSheetPixelFormat = "I8";
constexpr const char* kPngExtension = ".png";
constexpr const char* kJsonExtension = ".json";
constexpr int kJsonIndent = 2;

// A braced list of pairs that each start with a string becomes a JSON object, and ordered_json
// keeps its keys in the order given here instead of sorting them.
nlohmann::ordered_json Rect(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h) {
    return {{"x", x}, {"y", y}, {"w", w}, {"h", h}};
}
nlohmann::ordered_json Size(std::int64_t w, std::int64_t h) { return {{"w", w}, {"h", h}}; }

}  // namespace

// Takes the largest negated offset on each axis, starting from 0: x offsets of -12, -5 and 3 give
// 12, and offsets that are all positive give 0. Widening to 64 bits before negating keeps the
// lowest 32-bit value from overflowing.
Anchor AnchorOf(const std::vector<AnimationRun>& runs) {
    Anchor anchor;
    for (const AnimationRun& run : runs) {
        anchor.x = std::max(anchor.x, -std::int64_t{run.image.info.offsetX});
        anchor.y = std::max(anchor.y, -std::int64_t{run.image.info.offsetY});
    }
    return anchor;
}

SheetLayout PackSheet(const std::vector<AnimationRun>& runs) {
    std::int64_t area = 0;
    std::int64_t widest = 0;
    for (const AnimationRun& run : runs) {
        CheckPixelView(ViewOf(run.image));
        // Each picture is charged its padding on both axes, so 100 by 4 counts as 101 * 5 = 505.
        area += (std::int64_t{run.image.info.width} + kSheetPadding) * (std::int64_t{run.image.info.height} + kSheetPadding);
        widest = std::max<std::int64_t>(widest, run.image.info.width);
    }
    // Pictures of 100 by 4 and 10 by 4 have an area of 505 + 55 = 560, whose root rounds up to 24;
    // the widest picture wins and the shelf is 100 wide.
    const std::int64_t shelfWidth = std::max(widest, static_cast<std::int64_t>(std::ceil(std::sqrt(static_cast<double>(area)))));

    SheetLayout layout;
    std::int64_t x = 0, y = 0, shelfHeight = 0, width = 0;
    for (const AnimationRun& run : runs) {
        const std::int64_t w = run.image.info.width, h = run.image.info.height;
        // The padding after a picture does not count against the shelf, so one may end exactly at
        // its edge. With a shelf of 100, the second picture of 10 would start at 101 and so opens
        // a new shelf at y = 4 + 1 = 5.
        if (x > 0 && x + w > shelfWidth) {
            y += shelfHeight + kSheetPadding;
            x = 0;
            shelfHeight = 0;
        }
        constexpr auto kLimit = static_cast<std::int64_t>(kMaxCanvasSize);
        // Stops before the position is narrowed to 32 bits. The list of places is then shorter
        // than the runs, which is what makes the check below raise.
        if (x > kLimit || y > kLimit) break;  // refused below
        layout.places.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
        // Follows the right edge really used, so the sheet can be narrower than the shelf and has
        // no padding at its right side.
        width = std::max(width, x + w);
        shelfHeight = std::max(shelfHeight, h);
        x += w + kSheetPadding;
    }
    const std::int64_t height = y + shelfHeight;
    // Both sides are known to be positive before they are cast to unsigned for the product. No
    // runs at all is an error here too.
    if (runs.empty() || layout.places.size() != runs.size() || width <= 0 || height <= 0 ||
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxCanvasSize)
        throw ExportError(ExportMessage::BadCanvasSize, {std::to_string(width), std::to_string(height)});
    layout.width = static_cast<std::int32_t>(width);
    layout.height = static_cast<std::int32_t>(height);
    return layout;
}

std::string SheetJson(const std::string& imageName, const std::vector<AnimationRun>& runs,
                      const std::vector<RunDuration>& durations, const SheetLayout& layout, const SheetSource& source) {
    const Canvas canvas = CanvasOf(runs);
    nlohmann::ordered_json frames = nlohmann::ordered_json::object();
    for (std::size_t k = 0; k < runs.size() && k < layout.places.size(); ++k) {
        const PictureInfo& info = runs[k].image.info;
        // A run without a duration of its own gets the default one instead of reading past the
        // end.
        const RunDuration duration = k < durations.size() ? durations[k] : RunDuration{};
        nlohmann::ordered_json frame;
        frame["frame"] = Rect(layout.places[k].x, layout.places[k].y, info.width, info.height);
        frame["rotated"] = false;
        frame["trimmed"] = true;
        frame["spriteSourceSize"] = Rect(info.offsetX, info.offsetY, info.width, info.height);
        frame["sourceSize"] = Size(canvas.width, canvas.height);
        frame["duration"] = duration.Rounded();
        // The pivot is the anchor as a fraction of the canvas: (12, 30) on 48 by 60 gives 0.25 and
        // 0.5. Without the casts the integer division would drop the fraction.
        frame["pivot"] = {{"x", static_cast<double>(source.anchor.x) / canvas.width},
                          {"y", static_cast<double>(source.anchor.y) / canvas.height}};
        // The picture's own offsets, as its index record gives them: from
        // the anchor to its top-left corner.
        frame["kavelo"] = {{"picture", runs[k].pictureNumber},
                           {"offsetX", std::int64_t{info.offsetX} - source.anchor.x},
                           {"offsetY", std::int64_t{info.offsetY} - source.anchor.y},
                           {"repeat", runs[k].repeat}};
        // Keys are the run numbers as text; insertion order keeps "10" after "9", where sorted
        // keys would put it after "1".
        frames[std::to_string(k)] = std::move(frame);
    }

    const char* action = ActionName(source.sequence.action);
    nlohmann::ordered_json tag;
    tag["name"] = action != nullptr ? std::string(action) : "action " + std::to_string(source.sequence.action);
    tag["from"] = 0;
    // The last frame is inclusive, so 5 runs give 0 to 4. The test for no runs keeps the unsigned
    // size from wrapping below 0.
    tag["to"] = runs.empty() ? 0 : runs.size() - 1;
    tag["direction"] = "forward";

    nlohmann::ordered_json meta;
    meta["app"] = kAppName;
    meta["version"] = KAVELO_VERSION;
    meta["image"] = imageName;
    meta["format"] = kSheetPixelFormat;
    meta["size"] = Size(layout.width, layout.height);
    meta["scale"] = "1";
    meta["frameTags"] = nlohmann::ordered_json::array({tag});
    // The data set is stored as its enumerator's number, so renumbering DataSet changes what the
    // files say.
    meta["kavelo"] = {{"dataSet", static_cast<int>(source.set)},
                      {"record", source.record},
                      {"direction", source.sequence.direction},
                      {"action", source.sequence.action},
                      {"cycle", source.sequence.cycle},
                      {"frameCount", source.sequence.frameCount}};

    nlohmann::ordered_json sheet;
    sheet["frames"] = std::move(frames);
    sheet["meta"] = std::move(meta);
    // Archive texts are not checked for UTF-8; a stray byte is replaced
    // rather than ending the export.
    return sheet.dump(kJsonIndent, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

void SaveAnimationAsSheet(const std::string& baseName, const std::vector<AnimationRun>& runs,
                          const std::vector<RunDuration>& durations, const Palette& palette, const SheetSource& source,
                          std::int32_t* filesWritten) {
    if (runs.empty()) return;
    CanvasOf(runs);  // the same limits as the other animation formats
    const SheetLayout layout = PackSheet(runs);
    // Index 0 is transparent in the PNG, so padding and unused shelf ends need no further work.
    std::vector<std::uint8_t> sheet(static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height), 0);
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const PictureImage& picture = runs[k].image;
        const std::size_t w = static_cast<std::size_t>(picture.info.width);
        const std::size_t h = static_cast<std::size_t>(picture.info.height);
        // Both bottom row first: picture row r lands layout.height − y − h + r
        // rows from the bottom of the sheet.
        for (std::size_t r = 0; r < h; ++r) {
            // In a sheet 9 high, a picture 4 high at y = 5 starts at row 9 - 5 - 4 = 0, and one at
            // y = 0 starts at row 5. PackSheet keeps y + h within the height, so the unsigned
            // subtraction cannot wrap.
            const std::size_t row = static_cast<std::size_t>(layout.height) - static_cast<std::size_t>(layout.places[k].y) - h + r;
            std::memcpy(sheet.data() + row * static_cast<std::size_t>(layout.width) + static_cast<std::size_t>(layout.places[k].x),
                        picture.pixels.data() + r * w, w);
        }
    }
    WritePng(baseName, PixelView{layout.width, layout.height, sheet}, palette);
    // Counted only once the write has returned: if a later step raises, the count still includes
    // the PNG.
    if (filesWritten != nullptr) ++*filesWritten;

    // Only the file name goes into the JSON, so "out/walk" is named "walk.png" and the pair can be
    // moved together.
    const std::string imageName = Utf8FromPath(PathFromUtf8(baseName + kPngExtension).filename());
    const std::string json = SheetJson(imageName, runs, durations, layout, source);
    WriteWholeFile(baseName + kJsonExtension,
                   std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()));
    if (filesWritten != nullptr) ++*filesWritten;
}

}  // namespace kavelo
