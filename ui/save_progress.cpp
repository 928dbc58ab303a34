/*
 * Opens a progress window only when total exceeds kProgressThreshold; below that, reports are
 * dropped and cancelled() is false, so the saving code needs no check.
 */
#include "save_progress.h"

namespace kavelo::ui {

SaveProgress::SaveProgress(QWidget* owner, const std::string& text, std::int32_t total) {
    if (total > kProgressThreshold) window_ = platform::CurrentDialogs().BeginProgress(owner, text, total);
}

SaveProgress::~SaveProgress() = default;

void SaveProgress::progress(std::int32_t done, std::int32_t total) {
    if (window_ != nullptr) window_->SetProgress(done, total);
}

bool SaveProgress::cancelled() {
    return window_ != nullptr && window_->Cancelled();
}

}  // namespace kavelo::ui
