#include <QCoreApplication>
#include <algorithm>
#include <memory>

#include "anim_page.h"
#include "batch.h"
#include "widgets/picture_view.h"
#include "res/strings.h"
#include "save_dlg.h"
#include "save_progress.h"

namespace kavelo::ui {

// The save button: the animation on display and the records after it, in
// its direction and action, through the same batch export as the command
// line, on the batch runner's thread.
void CAnimPage::SaveAnimations() {
    if (batches_.running()) return;
    // Before the first load, or after a failed one, nothing plays to start
    // from.
    const auto shown = player_.shown();
    if (!player_.Playing() || !shown) {
        Tell(QCoreApplication::translate("kavelo", "没有可保存的动画").toStdString());
        return;
    }
    const auto count = AskSaveSettings(saveSettings_, SaveItems::Animations);
    if (!count) return;

    // The batch starts from the last animation that loaded, in its own
    // edition, even when another edition has been chosen since. It takes
    // its own copies of that animation and the global palette, and holds
    // the archives it reads from.
    AnimationBatch batch{TargetOf(saveSettings_, SaveItems::Animations), shown->set, shown->record, shown->direction, shown->action,
                         *count};
    batch.target.jobs = DefaultBatchJobs();
    const std::int64_t end = std::int64_t{RecordBase(shown->set)} + AnimationCount(archives_->table(), shown->set);
    const std::int64_t items = std::min<std::int64_t>(*count, end - shown->record);
    auto current = std::make_shared<const LoadedAnimation>(player_.animation());
    auto global = std::make_shared<const Palette>(globalPalette_);
    batches_.Start(
        this, QCoreApplication::translate("kavelo", "正在保存动画...").toStdString(),
        static_cast<std::int32_t>(std::max<std::int64_t>(items, 0)),
        [batch, current, global, archives = archives_](BatchProgress& progress) {
            return ExportAnimations(batch, current.get(), archives->animations(), archives->table(), *global, &progress);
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
