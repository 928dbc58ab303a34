/*
 * Moves values between a dialog's controls and its variables, in the direction fixed when the
 * exchange was made. While saving, a failed check reports to the user and throws, so the fields
 * after it are not read.
 */
#include "data_exchange.h"

#include <QAbstractButton>
#include <QCoreApplication>

#include "dialog.h"
#include "resources.h"

namespace kavelo::platform {

void DataExchange::Text(int id, std::string& value) {
    if (saving_)
        value = dialog_.GetDlgItemText(id);
    else
        dialog_.SetDlgItemText(id, value);
}

void DataExchange::Int(int id, int& value) {
    if (!saving_) {
        dialog_.SetDlgItemInt(id, value);
        return;
    }
    bool translated = false;
    const int read = dialog_.GetDlgItemInt(id, &translated);
    if (!translated) Fail(id, QCoreApplication::translate("kavelo", "请输入一个整数。").toStdString());
    // Reached only with a valid number, since Fail throws; after a failure the variable keeps its
    // old value.
    value = read;
}

void DataExchange::Check(int id, int& value) {
    auto* box = dialog_.Item<QAbstractButton>(id);
    if (box == nullptr) return;
    if (saving_)
        value = box->isChecked() ? 1 : 0;
    else
        box->setChecked(value != 0);
}

// Both limits are included, so 1 and 10 pass for 1 to 10.
void DataExchange::IntRange(int id, int value, int lowest, int highest) {
    if (!saving_ || (value >= lowest && value <= highest)) return;
    Fail(id, QCoreApplication::translate("kavelo", "请输入一个介于 %1 和 %2 之间的整数。").arg(lowest).arg(highest).toStdString());
}

void DataExchange::Fail(int id, const std::string& message) {
    dialog_.MessageBox(message, ApplicationName());
    if (QWidget* item = dialog_.GetDlgItem(id)) item->setFocus();
    throw DataExchangeFailure{};
}

}  // namespace kavelo::platform
