#include <QCoreApplication>
#include <algorithm>
#include <memory>

#include "batch.h"
#include "graphic_page.h"
#include "widgets/picture_view.h"
#include "res/strings.h"
#include "save_dlg.h"
#include "save_progress.h"

namespace kavelo::ui {

// The save button: the picture on display and those after it, through the
// same batch export as the command line, on the batch runner's thread.
void CGraphicPage::SavePictures() {
    if (batches_.running()) return;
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
    // read from, also when another edition has been chosen since. It takes
    // its own copies of that picture and the global palette, and holds the
    // archives it reads from.
    const DataSet set = shown->set;
    PictureBatch batch{TargetOf(saveSettings_, SaveItems::Pictures), set, shown->number, *count};
    batch.target.jobs = DefaultBatchJobs();
    const std::int64_t items = std::min<std::int64_t>(*count, std::int64_t{PictureCount(archives_->table(), set)} - shown->number);
    auto current = std::make_shared<const PictureImage>(browser_.current());
    auto global = std::make_shared<const Palette>(globalPalette_);
    batches_.Start(
        this, QCoreApplication::translate("kavelo", "正在保存图片...").toStdString(),
        static_cast<std::int32_t>(std::max<std::int64_t>(items, 0)),
        [batch, current, global, archives = archives_](BatchProgress& progress) {
            return ExportPictures(batch, current.get(), archives->table(), *global, &progress);
        },
        [this, batch](const BatchResult& result) {
            // A failure is told in a box; a batch that ran to its end says so
            // in the status line, without a box to close.
            if (!result.failure.empty()) {
                Tell(StopText(batch, result));
                return;
            }
            view_->ShowNote(SummaryText(result, batch.target));
        });
}

}  // namespace kavelo::ui
