#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "animation.h"
#include "palette.h"
#include "picture_reader.h"
#include "png_writer.h"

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

// The canvas common to an animation's runs: as wide as the largest offsetX
// + width and as high as the largest offsetY + height. Raises an
// ExportError for an empty or oversized one.
struct Canvas {
    std::int32_t width = 0;
    std::int32_t height = 0;
};
Canvas CanvasOf(const std::vector<AnimationRun>& runs);

// One BMP per run, named base name + run index ("%03d"), every run composed
// on the canvas common to the animation. Counts each file in filesWritten,
// when given, as soon as it is complete.
void SaveAnimationAsBmps(const std::string& baseName, const std::vector<AnimationRun>& runs, const Palette& palette,
                         std::int32_t* filesWritten = nullptr);

// base name + ".png": the picture, index 0 transparent.
void SavePictureAsPng(const std::string& baseName, const PictureImage& picture, const Palette& palette);

// How long a run lasts, exactly: numerator ÷ denominator milliseconds.
struct RunDuration {
    std::uint64_t numerator = 0;
    std::uint64_t denominator = 1;
    // Milliseconds rounded to the nearest, halves up.
    std::uint64_t Rounded() const { return (2 * numerator + denominator) / (2 * denominator); }
};

// Milliseconds each animation frame of a sequence lasts when its cycle is 0
// or negative: the shortest tick of the window's playback, which plays such
// sequences at that speed.
inline constexpr std::uint64_t kShortestFrameMilliseconds = 10;

// Every run's duration: repeat × cycle ÷ frameCount milliseconds, without
// the truncations of the GIF delays; repeat × kShortestFrameMilliseconds
// for a cycle of 0 or less. None for a sequence without frames.
std::optional<std::vector<RunDuration>> RunDurations(const AnimationSequence& sequence,
                                                     const std::vector<AnimationRun>& runs);

// base name + ".png": an APNG on the animated GIF's screen (the canvas
// above), one frame per run at its offsets, each lasting its run's
// duration, looping for ever. Frame 0 is composed on the whole canvas, so
// that viewers without APNG support show it in place.
void SaveAnimationAsApng(const std::string& baseName, const std::vector<AnimationRun>& runs,
                         const std::vector<RunDuration>& durations, const Palette& palette);

// One PNG per run, named as the BMPs per run, each the run composed on the
// common canvas, index 0 transparent: laid on top of each other the frames
// keep their anchor.
void SaveAnimationAsPngs(const std::string& baseName, const std::vector<AnimationRun>& runs, const Palette& palette,
                         std::int32_t* filesWritten = nullptr);

}  // namespace kavelo
