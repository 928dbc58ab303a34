#include "save_progress.h"

#include <QCoreApplication>

namespace kavelo::ui {

SaveProgress::SaveProgress(QWidget* owner, const std::string& text, std::int32_t total) {
    if (total > kProgressThreshold) window_ = widgets::CurrentDialogs().BeginProgress(owner, text, total);
}

SaveProgress::~SaveProgress() = default;

void SaveProgress::progress(std::int32_t done, std::int32_t total) {
    if (window_ != nullptr) window_->SetProgress(done, total);
}

std::string SummaryText(const BatchResult& result, const ExportTarget& target) {
    const QString folder = QString::fromStdString(ShownFolder(target.folder));
    const QString text = result.cancelled
                             ? QCoreApplication::translate("kavelo", "已取消: 已向%2写入%1个文件")
                                   .arg(result.filesWritten)
                                   .arg(folder)
                             : QCoreApplication::translate("kavelo", "已向%2写入%1个文件").arg(result.filesWritten).arg(folder);
    return text.toStdString();
}

bool SaveProgress::cancelled() {
    return window_ != nullptr && window_->Cancelled();
}

}  // namespace kavelo::ui
