#pragma once

#include <QPoint>
#include <memory>

#include "palette.h"
#include "picture_reader.h"
#include "widgets/picture_view.h"

namespace kavelo::ui {

// A decoded picture coloured by a palette (its first 256 entries, black
// beyond them, as every export takes it), ready for a picture view; anchor
// in picture coordinates.
std::shared_ptr<const widgets::ViewPicture> MakeViewPicture(const PictureImage& picture, const Palette& palette,
                                                             QPoint anchor);

}  // namespace kavelo::ui
