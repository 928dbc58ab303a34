#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "comparison.h"
#include "palette.h"
#include "picture_reader.h"

namespace kavelo::viewer {

// The pixels in which two versions of a picture differ, laid over each
// other at their anchors (a picture's top-left pixel lies at its offsets
// from the anchor). A pixel differs when its colour differs, or when one
// version covers it with a colour and the other does not (outside its
// area, or index 0, which is transparent). left and top are the marks'
// first column and row from the anchor; marks holds width × height flags,
// the top row first.
struct PixelDifference {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> marks;
    std::int64_t count = 0;

    bool Marked(int x, int y) const {
        return x >= left && y >= top && x < left + width && y < top + height &&
               marks[static_cast<std::size_t>(y - top) * static_cast<std::size_t>(width) +
                     static_cast<std::size_t>(x - left)] != 0;
    }
};

// Each version coloured by its palette (the global one when it has none of
// its own), as the picture page shows it.
PixelDifference DifferingPixels(const PictureImage& before, const Palette& beforePalette, const PictureImage& after,
                                const Palette& afterPalette);

// What the picture page's blink key does for the picture on show, given
// its status in the comparison and whether the other side holds pictures
// (a folder does, a snapshot only when it kept them).
enum class BlinkKind : std::uint8_t {
    None,        // no comparison covers the picture, or it is the same
    Blink,       // changed in its pixels or palette: old and new in turn
    NoPictures,  // changed, but the snapshot kept no pictures to show
    Unchanged,   // the look is the same (only fields changed, or nothing)
    Added,       // the other side has no picture of this number
    Unreadable,  // changed, but the old version cannot be read
};
BlinkKind BlinkKindOf(PictureStatus status, bool picturesHeld);

// The status line's note on what is shown: the old or the new version,
// how many pixels differ and which key shows the other; or why there is
// nothing to blink.
std::string BlinkText(BlinkKind kind, bool showingOld, std::int64_t differing);

// The short word a thumbnail's badge shows for a status (empty for Same
// and Removed, which no thumbnail shows).
std::string BadgeText(PictureStatus status);

// What a comparison found for one picture, for its thumbnail's tooltip:
// the kind of change, the fields that changed with their old and new
// values, why it cannot be read, and the old picture that looks the same.
std::string DifferenceText(const PictureDifference& difference);

}  // namespace kavelo::viewer
