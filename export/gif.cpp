/*
 * Assembles GIF89a files from image data that is already LZW-compressed. Both public writers pass
 * their input as spans to WriteFrames, which writes a head, then a header and image data per
 * frame, then the trailer. The head holds the screen size, so the frames are measured before the
 * file is opened. Numbers are cut to their field width without a check here, so callers must keep
 * them in range.
 */
#include "gif.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "output_file.h"
#include "palette_files.h"

namespace kavelo {

namespace {

constexpr std::string_view kSignature = "GIF89a";
// Global colour table present, colour resolution 8 bits, not sorted, 2^(7+1)
// entries.
constexpr std::uint8_t kScreenFlags = 0xF7;
constexpr std::uint8_t kNoAspectRatio = 0x00;

constexpr std::uint8_t kExtensionIntroducer = 0x21;
constexpr std::uint8_t kApplicationLabel = 0xFF;
constexpr std::uint8_t kCommentLabel = 0xFE;
constexpr std::uint8_t kGraphicControlLabel = 0xF9;
constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;
constexpr std::uint8_t kTerminator = 0x00;

// The NETSCAPE2.0 looping block: sub-block id 1, loop count 0, for ever.
constexpr std::string_view kLoopApplication = "NETSCAPE2.0";
// A sub-block of 3 bytes (the id and the 16-bit count), then the zero that ends the extension.
constexpr std::array<std::uint8_t, 5> kLoopForever = {0x03, 0x01, 0x00, 0x00, 0x00};

constexpr std::string_view kComment = "Made with Kavelo image exporter";
constexpr std::uint8_t kCommentLength = 31;  // a fixed field of the head
// A text of another length would no longer match its length byte or the head size in kGifHeadSize.
static_assert(kComment.size() == kCommentLength);

constexpr std::uint8_t kGraphicControlSize = 4;
constexpr std::uint8_t kNoLocalTable = 0x00;  // no local colour table, not interlaced
constexpr std::size_t kFrameHeaderSize = 18;

// Low byte first; higher bits are dropped, so 65537 would be written as 1.
void Put16(std::vector<std::uint8_t>& out, std::int64_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutText(std::vector<std::uint8_t>& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// The parts add up to kGifHeadSize: 6 signature + 7 screen descriptor + 768 colours + 19 loop
// extension + 35 comment = 835.
std::vector<std::uint8_t> Head(std::int64_t screenWidth, std::int64_t screenHeight, const Palette& palette,
                               std::uint8_t background) {
    std::vector<std::uint8_t> head;
    head.reserve(kGifHeadSize);
    PutText(head, kSignature);
    Put16(head, screenWidth);
    Put16(head, screenHeight);
    head.push_back(kScreenFlags);
    head.push_back(background);
    head.push_back(kNoAspectRatio);
    // Palette entries keep blue in the lowest byte, while GIF wants red first: 0x00112233 is
    // written as 11 22 33.
    for (const std::uint32_t colour : FullColourTable(palette)) {
        head.push_back(static_cast<std::uint8_t>(colour >> 16));  // red
        head.push_back(static_cast<std::uint8_t>(colour >> 8));   // green
        head.push_back(static_cast<std::uint8_t>(colour));        // blue
    }
    head.push_back(kExtensionIntroducer);
    head.push_back(kApplicationLabel);
    head.push_back(static_cast<std::uint8_t>(kLoopApplication.size()));
    PutText(head, kLoopApplication);
    head.insert(head.end(), kLoopForever.begin(), kLoopForever.end());
    head.push_back(kExtensionIntroducer);
    head.push_back(kCommentLabel);
    head.push_back(kCommentLength);
    PutText(head, kComment);
    head.push_back(kTerminator);
    return head;
}

// Graphic control extension (8 bytes) and image descriptor (10 bytes). The extension applies to
// the image that follows it, so the order matters.
std::vector<std::uint8_t> FrameHeader(const GifFrame& frame) {
    std::vector<std::uint8_t> header;
    header.reserve(kFrameHeaderSize);
    header.push_back(kExtensionIntroducer);
    header.push_back(kGraphicControlLabel);
    header.push_back(kGraphicControlSize);
    header.push_back(static_cast<std::uint8_t>(frame.flags));
    Put16(header, frame.delay);
    header.push_back(static_cast<std::uint8_t>(frame.transparentIndex));
    header.push_back(kTerminator);
    header.push_back(kImageSeparator);
    Put16(header, frame.left);
    Put16(header, frame.top);
    Put16(header, frame.width);
    Put16(header, frame.height);
    header.push_back(kNoLocalTable);
    return header;
}

// Widened before adding, so a large offset plus a size cannot overflow 32 bits.
std::int64_t Right(const GifFrame& frame) { return std::int64_t{frame.left} + frame.width; }
std::int64_t Bottom(const GifFrame& frame) { return std::int64_t{frame.top} + frame.height; }

// Entry k of both lists describes the same frame; surplus entries of the longer list are ignored.
void WriteFrames(const std::string& fileName, std::span<const std::span<const std::uint8_t>> images,
                 std::span<const GifFrame> frames, const Palette& palette, std::uint8_t background) {
    const std::size_t count = std::min(images.size(), frames.size());
    std::int64_t screenWidth = 0;
    std::int64_t screenHeight = 0;
    // Without frames the screen stays 0 by 0. Otherwise it reaches the farthest right and bottom
    // edges: frames at left 10, width 20 and left 5, width 40 need a width of 45.
    if (count > 0) {
        screenWidth = Right(frames[0]);
        screenHeight = Bottom(frames[0]);
    }
    for (std::size_t k = 1; k < count; ++k) {
        screenWidth = std::max(screenWidth, Right(frames[k]));
        screenHeight = std::max(screenHeight, Bottom(frames[k]));
    }

    const std::vector<std::uint8_t> head = Head(screenWidth, screenHeight, palette, background);
    OutputFile file(fileName);
    file.Write(head.data(), head.size());
    for (std::size_t k = 0; k < count; ++k) {
        const std::vector<std::uint8_t> header = FrameHeader(frames[k]);
        file.Write(header.data(), header.size());
        // Written as it is, so the data must already include the LZW minimum code size, the
        // sub-blocks and their terminator.
        file.Write(images[k].data(), images[k].size());
    }
    file.Write(&kTrailer, 1);
    file.Close();
}

}  // namespace

void WriteGifPicture(const std::string& fileName, std::span<const std::uint8_t> image, const GifFrame& frame,
                     const Palette& palette, std::uint8_t background) {
    const std::span<const std::uint8_t> images[] = {image};
    WriteFrames(fileName, images, std::span<const GifFrame>(&frame, 1), palette, background);
}

void WriteGifAnimation(const std::string& fileName, const std::vector<std::vector<std::uint8_t>>& images,
                       const std::vector<GifFrame>& frames, const Palette& palette, std::uint8_t background) {
    // The views point into the caller's vectors, which outlive this call; no image data is copied.
    std::vector<std::span<const std::uint8_t>> views(images.begin(), images.end());
    WriteFrames(fileName, views, frames, palette, background);
}

}  // namespace kavelo
