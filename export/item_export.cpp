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
constexpr std::int32_t kMillisecondsPerDelayUnit = 10;
constexpr const char* kGifExtension = ".gif";

GifFrame FrameOf(const PictureInfo& info, std::int32_t left, std::int32_t top, std::int32_t delay) {
    return {left, top, info.width, info.height, delay, kTransparentIndex, kGifFrameFlags};
}

}  // namespace

void SavePictureAsGif(const std::string& baseName, const PictureImage& picture, const Palette& palette) {
    CheckPixelView(ViewOf(picture));
    std::vector<std::uint8_t> image;
    EncodeLzw(picture.info.width, picture.info.height, picture.pixels, image);
    WriteGifPicture(baseName + kGifExtension, image, FrameOf(picture.info, 0, 0, 0), palette, kBackgroundIndex);
}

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
        delays.push_back(static_cast<std::uint16_t>(product / kMillisecondsPerDelayUnit));
    }
    return delays;
}

void SaveAnimationAsGif(const std::string& baseName, const std::vector<AnimationRun>& runs,
                        const std::vector<std::uint16_t>& delays, const Palette& palette) {
    std::vector<std::vector<std::uint8_t>> images(runs.size());
    std::vector<GifFrame> frames;
    frames.reserve(runs.size());
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const PictureImage& picture = runs[k].image;
        CheckPixelView(ViewOf(picture));
        EncodeLzw(picture.info.width, picture.info.height, picture.pixels, images[k]);
        const std::int32_t delay = k < delays.size() ? delays[k] : 0;
        frames.push_back(FrameOf(picture.info, picture.info.offsetX, picture.info.offsetY, delay));
    }
    WriteGifAnimation(baseName + kGifExtension, images, frames, palette, kBackgroundIndex);
}

void SaveAnimationAsBmps(const std::string& baseName, const std::vector<AnimationRun>& runs, const Palette& palette,
                         std::int32_t* filesWritten) {
    std::int64_t width = 0;
    std::int64_t height = 0;
    for (const AnimationRun& run : runs) {
        width = std::max(width, std::int64_t{run.image.info.offsetX} + run.image.info.width);
        height = std::max(height, std::int64_t{run.image.info.offsetY} + run.image.info.height);
    }
    if (runs.empty()) return;
    if (width <= 0 || height <= 0 || static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxCanvasSize)
        throw ExportError("动画画布尺寸无效[" + std::to_string(width) + "x" + std::to_string(height) + "]");

    const auto w = static_cast<std::int32_t>(width);
    const auto h = static_cast<std::int32_t>(height);
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const std::vector<std::uint8_t> canvas = ComposeRunOnCanvas(w, h, runs[k]);
        WriteBmp(RunBaseName(baseName, static_cast<std::int32_t>(k)), PixelView{w, h, canvas}, palette);
        if (filesWritten != nullptr) ++*filesWritten;
    }
}

}  // namespace kavelo
