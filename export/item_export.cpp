/*
 * Saves single pictures and animation runs in the export formats, joining the encoders to the file
 * writers. An animation goes out either as one file (GIF, APNG) or as one file per run on a common
 * canvas (BMP, PNG). CanvasOf sets that common size and refuses unusable ones for each of these
 * paths. RunDelays and RunDurations turn a sequence's timing into the per-run lists that
 * SaveAnimationAsGif and SaveAnimationAsApng take, matched to the runs by index.
 */
#include "item_export.h"

#include <algorithm>
#include <string>

#include "bmp.h"
#include "export_error.h"
#include "file_names.h"
#include "gif.h"
#include "lzw.h"

namespace kavelo {

namespace {

constexpr std::uint8_t kBackgroundIndex = 0;
constexpr std::int32_t kTransparentIndex = 0;
// GIF delays count hundredths of a second.
constexpr std::int32_t kMillisecondsPerDelayUnit = 10;
constexpr std::uint64_t kMillisecondsPerSecond = 1000;
constexpr const char* kGifExtension = ".gif";
constexpr const char* kPngExtension = ".png";
// A GIF gives sizes and positions in 16 bits: what lies beyond would be
// written cut to its low bits, a file that no reader shows as meant.
constexpr std::int64_t kMaxGifExtent = 0xFFFF;

// The position is passed in because a single picture is placed at 0, 0, while a run keeps its own
// offsets.
GifFrame FrameOf(const PictureInfo& info, std::int32_t left, std::int32_t top, std::int32_t delay) {
    return {left, top, info.width, info.height, delay, kTransparentIndex, kGifFrameFlags};
}

}  // namespace

void SavePictureAsGif(const std::string& baseName, const PictureImage& picture, const Palette& palette) {
    // Both tests come before encoding and writing, so a refused picture creates no file.
    CheckPixelView(ViewOf(picture));
    if (picture.info.width > kMaxGifExtent || picture.info.height > kMaxGifExtent)
        throw ExportError(ExportMessage::BadPictureSize,
                          {std::to_string(picture.info.width), std::to_string(picture.info.height)});
    std::vector<std::uint8_t> image;
    EncodeLzw(picture.info.width, picture.info.height, picture.pixels, image);
    WriteGifPicture(baseName + kGifExtension, image, FrameOf(picture.info, 0, 0, 0), palette, kBackgroundIndex);
}

// Delays in GIF units, one per run, or nullopt when there is no frame count to divide by. Both
// divisions round down: a cycle of 1000 ms over 7 frames gives q = 142, and a run repeated 3 times
// gets 426 / 10 = 42.
std::optional<std::vector<std::uint16_t>> RunDelays(const AnimationSequence& sequence,
                                                    const std::vector<AnimationRun>& runs) {
    if (sequence.frameCount <= 0) return std::nullopt;
    const std::int32_t q = sequence.cycle / sequence.frameCount;
    std::vector<std::uint16_t> delays;
    delays.reserve(runs.size());
    for (const AnimationRun& run : runs) {
        // The product is taken modulo 2^32 like the 32-bit arithmetic it
        // stands for, instead of overflowing.
        const auto product = static_cast<std::int32_t>(static_cast<std::uint32_t>(run.repeat) * static_cast<std::uint32_t>(q));
        // The cast keeps the low 16 bits, the width of the GIF delay field.
        delays.push_back(static_cast<std::uint16_t>(product / kMillisecondsPerDelayUnit));
    }
    return delays;
}

void SaveAnimationAsGif(const std::string& baseName, const std::vector<AnimationRun>& runs,
                        const std::vector<std::uint16_t>& delays, const Palette& palette) {
    // The screen is the canvas the other formats compose the runs on, and
    // is refused as they refuse it; every frame lies on it.
    if (!runs.empty()) {
        // Called for its checks and the size limit; WriteFrames works out the same extents again
        // from the frames.
        const Canvas canvas = CanvasOf(runs);
        if (canvas.width > kMaxGifExtent || canvas.height > kMaxGifExtent)
            throw ExportError(ExportMessage::BadCanvasSize, {std::to_string(canvas.width), std::to_string(canvas.height)});
    }
    // A GIF position is unsigned, so -1 would be written as 65535. With offsets of 0 or more and
    // edges within kMaxGifExtent, positions and sizes fit their fields.
    for (std::size_t k = 0; k < runs.size(); ++k)
        if (runs[k].image.info.offsetX < 0 || runs[k].image.info.offsetY < 0)
            throw ExportError(ExportMessage::BadFramePosition, {std::to_string(k)});
    // One slot per run, so that images[k] and frames[k] stay paired. The runs are all encoded
    // before the file is opened, so a bad one leaves no partial GIF.
    std::vector<std::vector<std::uint8_t>> images(runs.size());
    std::vector<GifFrame> frames;
    frames.reserve(runs.size());
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const PictureImage& picture = runs[k].image;
        CheckPixelView(ViewOf(picture));
        EncodeLzw(picture.info.width, picture.info.height, picture.pixels, images[k]);
        // A run beyond the end of the delay list gets delay 0.
        const std::int32_t delay = k < delays.size() ? delays[k] : 0;
        frames.push_back(FrameOf(picture.info, picture.info.offsetX, picture.info.offsetY, delay));
    }
    WriteGifAnimation(baseName + kGifExtension, images, frames, palette, kBackgroundIndex);
}

// The canvas starts at 0, 0 and reaches the farthest right and bottom edges of the runs. Negative
// offsets do not extend it to the left or top. An empty list gives 0 by 0 and therefore throws,
// which is why callers test for empty runs first.
Canvas CanvasOf(const std::vector<AnimationRun>& runs) {
    std::int64_t width = 0;
    std::int64_t height = 0;
    for (const AnimationRun& run : runs) {
        width = std::max(width, std::int64_t{run.image.info.offsetX} + run.image.info.width);
        height = std::max(height, std::int64_t{run.image.info.offsetY} + run.image.info.height);
    }
    // The sign tests come first, so the casts see positive values. Each side is below 2^32, so the
    // 64-bit product cannot wrap.
    if (width <= 0 || height <= 0 || static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxCanvasSize)
        throw ExportError(ExportMessage::BadCanvasSize, {std::to_string(width), std::to_string(height)});
    return {static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
}

namespace {
// One file per run, each the run's picture on the common canvas, written by
// `write` (BMP or PNG) under the run's own name.
void SaveRunsOnCanvas(const std::string& baseName, const std::vector<AnimationRun>& runs, const Palette& palette,
                      std::int32_t* filesWritten,
                      void (*write)(const std::string&, const PixelView&, const Palette&)) {
    if (runs.empty()) return;
    const Canvas canvas = CanvasOf(runs);
    for (std::size_t k = 0; k < runs.size(); ++k) {
        // Composed one run at a time, so a single canvas is held in memory rather than one per
        // run.
        const std::vector<std::uint8_t> pixels = ComposeRunOnCanvas(canvas.width, canvas.height, runs[k]);
        write(RunBaseName(baseName, static_cast<std::int32_t>(k)), PixelView{canvas.width, canvas.height, pixels},
              palette);
        // Counted only after the write returned: if run 2 fails, the count has grown by 2 for the
        // files of runs 0 and 1. It is added to the caller's value, not reset here.
        if (filesWritten != nullptr) ++*filesWritten;
    }
}
}  // namespace

void SaveAnimationAsBmps(const std::string& baseName, const std::vector<AnimationRun>& runs, const Palette& palette,
                         std::int32_t* filesWritten) {
    // WriteBmp is overloaded; the pointer's type selects the version that takes a PixelView.
    void (*write)(const std::string&, const PixelView&, const Palette&) = WriteBmp;
    SaveRunsOnCanvas(baseName, runs, palette, filesWritten, write);
}

void SavePictureAsPng(const std::string& baseName, const PictureImage& picture, const Palette& palette) {
    WritePng(baseName, ViewOf(picture), palette);
}

// Durations in milliseconds as exact fractions, where RunDelays rounds: 1000 ms over 7 frames,
// repeated 3 times, is kept as 3000 / 7.
std::optional<std::vector<RunDuration>> RunDurations(const AnimationSequence& sequence,
                                                     const std::vector<AnimationRun>& runs) {
    if (sequence.frameCount <= 0) return std::nullopt;
    std::vector<RunDuration> durations;
    durations.reserve(runs.size());
    for (const AnimationRun& run : runs) {
        // Without a positive cycle there is no time to share out, so each repeat lasts the
        // shortest frame time.
        if (sequence.cycle <= 0) {
            durations.push_back({run.repeat * kShortestFrameMilliseconds, 1});
        } else {
            // Widened to 64 bits before multiplying, so a long run does not wrap.
            durations.push_back({std::uint64_t{run.repeat} * static_cast<std::uint64_t>(sequence.cycle),
                                 static_cast<std::uint64_t>(sequence.frameCount)});
        }
    }
    return durations;
}

void SaveAnimationAsApng(const std::string& baseName, const std::vector<AnimationRun>& runs,
                         const std::vector<RunDuration>& durations, const Palette& palette) {
    if (runs.empty()) return;
    const Canvas canvas = CanvasOf(runs);
    // Run 0 needs this check too: the encoder receives the composed canvas in its place, not the
    // run's own picture.
    for (const AnimationRun& run : runs) CheckPixelView(ViewOf(run.image));
    const std::vector<std::uint8_t> first = ComposeRunOnCanvas(canvas.width, canvas.height, runs[0]);
    std::vector<ApngFrame> frames;
    frames.reserve(runs.size());
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const PictureImage& picture = runs[k].image;
        // The 3000 / 7 ms from above becomes 3000 / 7000 s.
        const RunDuration duration = k < durations.size() ? durations[k] : RunDuration{};
        // Milliseconds to seconds: the denominator takes the factor 1000.
        ApngFrame frame{picture.info.offsetX, picture.info.offsetY, ViewOf(picture),
                        DelayFraction(duration.numerator, duration.denominator * kMillisecondsPerSecond)};
        // In an APNG the first frame is also the still image, so it must cover the whole canvas
        // from 0, 0. Later frames keep their own size and offsets.
        if (k == 0) {
            frame.left = 0;
            frame.top = 0;
            frame.picture = PixelView{canvas.width, canvas.height, first};
        }
        frames.push_back(frame);
    }
    // The encoding is complete in memory before WriteWholeFile is called, so an encoding failure
    // writes nothing.
    WriteWholeFile(baseName + kPngExtension, EncodeApng(canvas.width, canvas.height, frames, palette));
}

// Shares canvas, run names and counting with SaveAnimationAsBmps; the two differ only in the
// writer they pass.
void SaveAnimationAsPngs(const std::string& baseName, const std::vector<AnimationRun>& runs, const Palette& palette,
                         std::int32_t* filesWritten) {
    SaveRunsOnCanvas(baseName, runs, palette, filesWritten, WritePng);
}

}  // namespace kavelo
