#include "save_progress.h"

#include <QCoreApplication>

namespace kavelo::ui {

std::string SummaryText(const BatchResult& result, const ExportTarget& target) {
    const QString folder = QString::fromStdString(ShownFolder(target.folder));
    // English says "1 file" apart from any other number.
    const bool one = result.filesWritten == 1;
    QString text;
    if (result.cancelled)
        text = one ? QCoreApplication::translate("kavelo", "已取消: 已向%2写入%1个文件", "one file")
                   : QCoreApplication::translate("kavelo", "已取消: 已向%2写入%1个文件");
    else
        text = one ? QCoreApplication::translate("kavelo", "已向%2写入%1个文件", "one file")
                   : QCoreApplication::translate("kavelo", "已向%2写入%1个文件");
    text = text.arg(result.filesWritten).arg(folder);
    // Pictures whose data the file holds only in part were written as the
    // viewer shows them; the summary says how many.
    if (!result.cutShort.empty())
        text += QCoreApplication::translate("kavelo", "；%1幅图片的数据超出数据文件的末尾，缺少的部分按0写入")
                    .arg(result.cutShort.size());
    return text.toStdString();
}

}  // namespace kavelo::ui
