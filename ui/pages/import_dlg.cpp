/*
 * Puts a question text above a confirming button with the caller's caption and a cancel button;
 * the answer is the QDialog result, Accepted or Rejected.
 */
#include "import_dlg.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavelo::ui {

using namespace import_names;

CImportDlg::CImportDlg(QWidget* owner, const QString& text, const QString& acceptText) : QDialog(owner) {
    setObjectName(kDialog);
    setWindowTitle(QCoreApplication::translate("kavelo", "导入图片"));
    text_ = new QLabel(text);
    text_->setObjectName(kText);
    text_->setWordWrap(true);
    // Lets the user copy the text, for example to pass on the reason an import stopped.
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text_->setMinimumWidth(420);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Changing the caption keeps the button's accept role, so accepted still fires for it.
    buttons->button(QDialogButtonBox::Ok)->setText(acceptText);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(kAccept);
    buttons->button(QDialogButtonBox::Cancel)->setText(QCoreApplication::translate("kavelo", "取消"));
    auto* layout = new QVBoxLayout(this);
    // The stretch gives spare height to the text, not the buttons.
    layout->addWidget(text_, 1);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString CImportDlg::text() const { return text_->text(); }

}  // namespace kavelo::ui
