#include <QCoreApplication>
#include <algorithm>

#include "batch.h"
#include "graphic_page.h"
#include "widgets/picture_view.h"
#include "res/strings.h"
#include "save_dlg.h"
#include "save_progress.h"

namespace kavelo::ui {

// The save button: the picture on display and those after it, through the
// same batch export as the command line.
void CGraphicPage::SavePictures() {
    // Before the first load, or after a failed one, nothing is on display
    // to start from.
    const auto shown = browser_.shown();
    if (!shown) {
        Tell(QCoreApplication::translate("kavelo", "没有可保存的图片").toStdString());
        return;
    }
    const auto count = AskSaveSettings(saveSettings_, SaveItems::Pictures);
    if (!count) return;

    // The batch starts from the picture on display, in the edition it was
    // read from, also when another edition has been chosen since.
    const DataSet set = shown->set;
    const PictureBatch batch{TargetOf(saveSettings_, SaveItems::Pictures), set, shown->number, *count};
    const std::int64_t items = std::min<std::int64_t>(*count, std::int64_t{PictureCount(table_, set)} - shown->number);
    BatchResult result;
    {
        SaveProgress progress(this, QCoreApplication::translate("kavelo", "正在保存图片...").toStdString(), static_cast<std::int32_t>(std::max<std::int64_t>(items, 0)));
        result = ExportPictures(batch, &browser_.current(), table_, globalPalette_, progress.get());
    }
    // The progress window is closed before a failure is told; a batch that
    // ran to its end says so in the status line, without a box to close.
    if (!result.failure.empty()) {
        Tell(StopText(batch, result));
        return;
    }
    view_->ShowNote(SummaryText(result, batch.target));
}

}  // namespace kavelo::ui
