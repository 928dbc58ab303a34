#pragma once

#include "palette.h"
#include "pixel_view.h"
#include "platform/bitmap.h"
#include "platform/device_context.h"

namespace kavelo::ui {

// Makes the displayable bitmap of a picture coloured by a palette, through
// the same 8-bit bitmap layout the BMP files have. The bitmap the target held
// is released first; when no bitmap can be made (a picture without pixels,
// or too large) the target holds none and false is returned.
bool MakePictureBitmap(const PixelView& picture, const Palette& palette, platform::Bitmap& target);

// The colour of a palette entry as drawing operations take it.
platform::ColorRef EntryColour(std::uint32_t entry);

}  // namespace kavelo::ui
