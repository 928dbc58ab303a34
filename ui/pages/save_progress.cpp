#include "save_progress.h"

#include <QCoreApplication>

namespace kavelo::ui {

std::string SummaryText(const BatchResult& result, const ExportTarget& target) {
    const QString folder = QString::fromStdString(ShownFolder(target.folder));
    const QString text = result.cancelled
                             ? QCoreApplication::translate("kavelo", "已取消: 已向%2写入%1个文件")
                                   .arg(result.filesWritten)
                                   .arg(folder)
                             : QCoreApplication::translate("kavelo", "已向%2写入%1个文件").arg(result.filesWritten).arg(folder);
    return text.toStdString();
}

}  // namespace kavelo::ui
