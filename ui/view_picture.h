#pragma once

#include <QPoint>
#include <memory>

#include "palette.h"
#include "picture_reader.h"
#include "platform/picture_view.h"

namespace kavelo::ui {

// A decoded picture coloured by a palette (its first 256 entries, black
// beyond them, as every export takes it), ready for a picture view; anchor
// in picture coordinates.
std::shared_ptr<const platform::ViewPicture> MakeViewPicture(const PictureImage& picture, const Palette& palette,
                                                             QPoint anchor);

}  // namespace kavelo::ui
