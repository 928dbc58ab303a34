/*
 * Pairs a picture's size and pixels with a full colour table built from the given palette; the
 * picture's own palette is not consulted, so callers choose beforehand.
 */
#include "view_picture.h"

#include "palette_files.h"

namespace kavelo::ui {

std::shared_ptr<const widgets::ViewPicture> MakeViewPicture(const PictureImage& picture, const Palette& palette,
                                                             QPoint anchor) {
    const auto colours = FullColourTable(palette);
    return std::make_shared<widgets::ViewPicture>(picture.info.width, picture.info.height, picture.pixels, true,
                                                   colours, anchor);
}

}  // namespace kavelo::ui
