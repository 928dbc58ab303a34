#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "batch.h"
#include "widgets/user_dialogs.h"

class QWidget;

namespace kavelo::ui {

// Batches of more than this many items show a progress window with a
// cancel button; shorter ones finish before a window would be read.
inline constexpr std::int32_t kProgressThreshold = 10;

// A batch's progress shown in the platform's progress window. Cancelling
// stops the batch after the item being written; the files stay.
class SaveProgress : public BatchProgress {
public:
    // No window for total kProgressThreshold or fewer.
    SaveProgress(QWidget* owner, const std::string& text, std::int32_t total);
    ~SaveProgress() override;

    // What the batch reports to: this, or null when no window is shown.
    BatchProgress* get() { return window_ != nullptr ? this : nullptr; }

    void progress(std::int32_t done, std::int32_t total) override;
    bool cancelled() override;

private:
    std::unique_ptr<widgets::Progress> window_;
};

// What a batch that was not stopped by a failure wrote, and where: "wrote
// N files to folder", or that it was cancelled after N files.
std::string SummaryText(const BatchResult& result, const ExportTarget& target);

}  // namespace kavelo::ui
