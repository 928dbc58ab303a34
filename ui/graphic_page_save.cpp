#include "graphic_page.h"

namespace kavelo::ui {

// The save dialog and the batch export of pictures.
void CGraphicPage::SavePictures() {}

}  // namespace kavelo::ui
