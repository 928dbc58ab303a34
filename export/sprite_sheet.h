#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "animation.h"
#include "data_set.h"
#include "item_export.h"
#include "palette.h"

namespace kavelo {

// Sprite sheets: every run's picture packed into one PNG, described by a
// JSON file in the JSON-hash layout that sprite editors write and game
// engines' sheet loaders read.

// Where the anchor point of an animation lies on its canvas: the point
// that offsets (0, 0) named before the runs were normalised. Taken from the
// runs before NormaliseRunOffsets.
struct Anchor {
    std::int64_t x = 0;
    std::int64_t y = 0;
};
Anchor AnchorOf(const std::vector<AnimationRun>& runs);

// Where each run's picture lies in the sheet.
struct SheetPlace {
    std::int32_t x = 0;
    std::int32_t y = 0;
};
struct SheetLayout {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<SheetPlace> places;  // one per run, in run order
};

// Pictures between them keep a transparent pixel, so that a loader that
// filters its textures draws nothing of a neighbour.
inline constexpr std::int32_t kSheetPadding = 1;

// Packs the runs' pictures in run order into shelves of a width near the
// square root of their area (at least the widest picture), none
// overlapping another. Raises an ExportError for a sheet beyond
// kMaxCanvasSize.
SheetLayout PackSheet(const std::vector<AnimationRun>& runs);

// What the JSON says of the animation besides its runs.
struct SheetSource {
    DataSet set = DataSet::Base;
    std::int32_t record = 0;  // absolute record number
    AnimationSequence sequence;
    Anchor anchor;            // on the normalised runs' canvas
};

// The JSON description of a sheet whose image file is imageName.
std::string SheetJson(const std::string& imageName, const std::vector<AnimationRun>& runs,
                      const std::vector<RunDuration>& durations, const SheetLayout& layout, const SheetSource& source);

// base name + ".png" (the sheet) and base name + ".json", counting each
// complete file in filesWritten when given. The runs are normalised.
void SaveAnimationAsSheet(const std::string& baseName, const std::vector<AnimationRun>& runs,
                          const std::vector<RunDuration>& durations, const Palette& palette, const SheetSource& source,
                          std::int32_t* filesWritten = nullptr);

}  // namespace kavelo
