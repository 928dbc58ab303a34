/*
 * Rejects a picture whose buffer cannot hold all its rows.
 */
#include "pixel_view.h"

#include <string>

#include "export_error.h"

namespace kavelo {

void CheckPixelView(const PixelView& picture) {
    const bool sized = picture.width > 0 && picture.height > 0;
    // Testing sized first avoids dividing by zero; 10 bytes at width 4 hold 2 rows, so height 3
    // throws.
    if (!sized || picture.pixels.size() / static_cast<std::uint64_t>(picture.width) <
                      static_cast<std::uint64_t>(picture.height))
        throw ExportError(ExportMessage::BadPictureSize, {std::to_string(picture.width), std::to_string(picture.height)});
}

}  // namespace kavelo
