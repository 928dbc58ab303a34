/*
 * Finds where two versions of a picture differ and words what a comparison says about one picture.
 * DifferingPixels lays both versions at a common anchor by their offsets, so a picture that merely
 * moved differs too, and marks the differing pixels over the area either covers. BlinkKindOf
 * reduces a status to what the view can show, and BlinkText words that. Badges and tooltip lines
 * come from one table indexed by status.
 */
#include "picture_blink.h"

#include <algorithm>
#include <array>

#include "texts.h"

namespace kavelo::viewer {

namespace {

// A pixel of a picture laid at its anchor: its colour, or none.
constexpr std::int64_t kNoColour = -1;

// x and y count from the anchor: with offsetX -10, x = -8 is column 2. Points outside the picture,
// index 0 and missing pixel data all give kNoColour, so they compare equal to one another.
std::int64_t ColourAt(const PictureImage& picture, const Palette& palette, int x, int y) {
    const int width = picture.info.width, height = picture.info.height;
    const int column = x - picture.info.offsetX, row = y - picture.info.offsetY;
    if (column < 0 || row < 0 || column >= width || row >= height) return kNoColour;
    // The rows are stored bottom row first.
    const std::size_t at = static_cast<std::size_t>(height - 1 - row) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(column);
    // For a picture 4 wide and 3 high, row 0 and column 1 give (3 - 1 - 0) * 4 + 1 = 9. Pixel data
    // shorter than the size promises is not read past its end.
    if (at >= picture.pixels.size()) return kNoColour;
    const std::uint8_t index = picture.pixels[at];
    // Index 0 is see-through whatever its palette entry holds, and so differs from a black pixel,
    // which is 0 and not -1.
    if (index == 0) return kNoColour;
    // Indices beyond the palette are black, as the view shows them.
    return index < palette.size() ? static_cast<std::int64_t>(palette[index] & 0xFFFFFFu) : 0;
}

bool HasArea(const PictureImage& picture) { return picture.info.width > 0 && picture.info.height > 0; }

}  // namespace

PixelDifference DifferingPixels(const PictureImage& before, const Palette& beforePalette, const PictureImage& after,
                                const Palette& afterPalette) {
    PixelDifference difference;
    if (!HasArea(before) && !HasArea(after)) return difference;
    // The area either version covers.
    const auto span = [](const PictureImage& p) {
        // Left, top, right and bottom, the last two being one past the picture.
        return std::array<int, 4>{p.info.offsetX, p.info.offsetY, p.info.offsetX + p.info.width,
                                  p.info.offsetY + p.info.height};
    };
    // A version without area is left out, since its offsets alone would otherwise stretch the
    // span.
    std::array<int, 4> area = HasArea(before) ? span(before) : span(after);
    if (HasArea(before) && HasArea(after)) {
        const auto other = span(after);
        // Columns 0 to 4 and 2 to 6 join to 0 to 6, a width of 6.
        area = {std::min(area[0], other[0]), std::min(area[1], other[1]), std::max(area[2], other[2]),
                std::max(area[3], other[3])};
    }
    difference.left = area[0];
    difference.top = area[1];
    difference.width = area[2] - area[0];
    difference.height = area[3] - area[1];
    difference.marks.assign(static_cast<std::size_t>(difference.width) * static_cast<std::size_t>(difference.height), 0);
    std::size_t at = 0;
    for (int y = area[1]; y < area[3]; ++y) {
        // The mark index advances in the loop header, so that the continue below cannot skip it;
        // marks run row by row from the top.
        for (int x = area[0]; x < area[2]; ++x, ++at) {
            // Colours are compared, not indices: a changed palette alone can mark pixels, and a
            // renumbered index with the same colour does not.
            if (ColourAt(before, beforePalette, x, y) == ColourAt(after, afterPalette, x, y)) continue;
            difference.marks[at] = 1;
            ++difference.count;
        }
    }
    return difference;
}

BlinkKind BlinkKindOf(PictureStatus status, bool picturesHeld) {
    switch (status) {
        case PictureStatus::Pixels:
        case PictureStatus::Palette:
            // Blinking needs the other side's pictures; without them the change can only be told
            // in words.
            return picturesHeld ? BlinkKind::Blink : BlinkKind::NoPictures;
        case PictureStatus::Fields:
            return BlinkKind::Unchanged;
        case PictureStatus::Added:
            return BlinkKind::Added;
        case PictureStatus::Damaged:
            return BlinkKind::Unreadable;
        default:
            return BlinkKind::None;
    }
}

std::string BlinkText(BlinkKind kind, bool showingOld, std::int64_t differing) {
    switch (kind) {
        case BlinkKind::Blink:
            // The text names the version on show and offers the other one; the count is used for
            // this kind alone.
            return model::FillIn(
                model::Tr(showingOld ? QT_TRANSLATE_NOOP("kavelo", "旧版本（%1 个像素不同，按 B 看新版本）")
                                     : QT_TRANSLATE_NOOP("kavelo", "新版本（%1 个像素不同，按 B 看旧版本）")),
                {std::to_string(differing)});
        case BlinkKind::NoPictures:
            return model::Tr(QT_TRANSLATE_NOOP("kavelo", "与快照对比：已改变，但快照不含图片，无法显示旧版本（用 snapshot --pictures 制作的快照才含图片）"));
        case BlinkKind::Unchanged:
            return model::Tr(QT_TRANSLATE_NOOP("kavelo", "与对比的一方外观相同，只有字段不同"));
        case BlinkKind::Added:
            return model::Tr(QT_TRANSLATE_NOOP("kavelo", "新增：对比的一方没有这一幅"));
        case BlinkKind::Unreadable:
            return model::Tr(QT_TRANSLATE_NOOP("kavelo", "两个版本中有一个无法读取，无法对照"));
        case BlinkKind::None:
            break;
    }
    return {};
}

namespace {

// A status's badge word and the tooltip's line for it, in status order
// (none for Same and Removed, which no thumbnail shows). %1: the reader's
// error.
struct StatusTexts {
    // Null where the status has no text. The texts are only marked for translation here and
    // translated on each call, so they follow a change of language.
    const char* badge;
    const char* detail;
};
// The row number is the status value, so a change to the order of PictureStatus must be repeated
// here.
constexpr std::array<StatusTexts, kPictureStatusCount> kStatusTexts = {{
    {nullptr, nullptr},
    {QT_TRANSLATE_NOOP("kavelo", "项"), QT_TRANSLATE_NOOP("kavelo", "对比：只有字段改变")},
    {QT_TRANSLATE_NOOP("kavelo", "色"), QT_TRANSLATE_NOOP("kavelo", "对比：只有调色板改变")},
    {QT_TRANSLATE_NOOP("kavelo", "画"), QT_TRANSLATE_NOOP("kavelo", "对比：像素改变")},
    {QT_TRANSLATE_NOOP("kavelo", "新"), QT_TRANSLATE_NOOP("kavelo", "对比：新增")},
    {QT_TRANSLATE_NOOP("kavelo", "坏"), QT_TRANSLATE_NOOP("kavelo", "对比：无法读取（%1）")},
    {nullptr, nullptr},
}};

}  // namespace

std::string BadgeText(PictureStatus status) {
    const char* badge = kStatusTexts[static_cast<std::size_t>(status)].badge;
    return badge != nullptr ? model::Tr(badge) : std::string();
}

std::string DifferenceText(const PictureDifference& difference) {
    const char* detail = kStatusTexts[static_cast<std::size_t>(difference.status)].detail;
    // Without a line for the status, the fields and the equal picture below are not told either.
    if (detail == nullptr) return {};
    // The newer side's error is preferred, and the older side's is used when the newer one has
    // none.
    std::string text = model::FillIn(model::Tr(detail), {difference.newError.empty() ? difference.oldError
                                                                                      : difference.newError});
    for (const FieldChange& change : difference.fields)
        text += "\n" + std::string(kPictureFieldNames[static_cast<std::size_t>(change.field)]) + ": " +
                std::to_string(change.before) + " → " + std::to_string(change.after);
    // Tests for presence, so picture number 0 is told as well.
    if (difference.sameAs)
        text += "\n" + model::FillIn(model::Tr(QT_TRANSLATE_NOOP("kavelo", "对比的一方的图片 %1 与它相同")),
                                     {std::to_string(*difference.sameAs)});
    return text;
}

}  // namespace kavelo::viewer
