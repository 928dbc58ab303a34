#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "animation.h"
#include "palette.h"
#include "picture_reader.h"

namespace kavelo {

// Writers of one exported item. Every failure is an exception carrying the
// text the user is shown.

// base name + ".gif": the picture as one frame at (0, 0), index 0 transparent.
void SavePictureAsGif(const std::string& baseName, const PictureImage& picture, const Palette& palette);

// The delay of every run, in hundredths of a second: q = cycle ÷ frameCount,
// then repeat × q ÷ 10, both signed 32-bit divisions truncating toward zero,
// keeping the low 16 bits. None for a sequence without frames, whose delays
// cannot be computed.
std::optional<std::vector<std::uint16_t>> RunDelays(const AnimationSequence& sequence,
                                                    const std::vector<AnimationRun>& runs);

// base name + ".gif": one frame per run (not per animation frame) at the
// run's offsets, with the run's delay.
void SaveAnimationAsGif(const std::string& baseName, const std::vector<AnimationRun>& runs,
                        const std::vector<std::uint16_t>& delays, const Palette& palette);

// No canvas of an animation exported as BMPs holds more pixels than this;
// offsets that far apart come only from a damaged archive.
inline constexpr std::uint64_t kMaxCanvasSize = 64u << 20;

// One BMP per run, named base name + run index ("%03d"), every run composed
// on the canvas common to the animation: as wide as the largest offsetX +
// width and as high as the largest offsetY + height. Counts each file in
// filesWritten, when given, as soon as it is complete.
void SaveAnimationAsBmps(const std::string& baseName, const std::vector<AnimationRun>& runs, const Palette& palette,
                         std::int32_t* filesWritten = nullptr);

}  // namespace kavelo
