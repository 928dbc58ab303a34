/*
 * Routes message boxes, file choosers and modal runs through one replaceable Dialogs object.
 * CurrentDialogs returns the Qt implementation until a ScopedDialogs puts another in its place for
 * its own lifetime. RunModal hands control back to the dialog's own loop.
 */
#include "dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

#include "dialog.h"
#include "messages.h"

namespace kavelo::platform {

namespace {
QtDialogs& RealDialogs() {
    static QtDialogs dialogs;
    return dialogs;
}
Dialogs* current = nullptr;
}  // namespace

int QtDialogs::MessageBox(QWidget* owner, const std::string& text, const std::string& caption, unsigned) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Ok, owner);
    box.exec();
    return kIdOk;
}

std::optional<std::string> QtDialogs::ChooseFolder(QWidget* owner, const std::string& start) {
    const QString folder = QFileDialog::getExistingDirectory(owner, QString(), QString::fromStdString(start));
    // The chooser returns an empty string when the user cancels.
    if (folder.isEmpty()) return std::nullopt;
    return folder.toStdString();
}

std::optional<std::string> QtDialogs::ChooseFile(QWidget* owner, const std::string& initialPath) {
    QFileDialog dialog(owner, QString(), QString::fromStdString(initialPath));
    // AnyFile also accepts a typed name that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

int QtDialogs::RunModal(Dialog& dialog, QWidget* owner) {
    return dialog.RunModalLoop(owner);
}

Dialogs& CurrentDialogs() {
    return current != nullptr ? *current : RealDialogs();
}

// previous_ takes the old pointer before the body replaces it, so scopes can nest. They must end
// in reverse order, and the given object must outlive its scope.
ScopedDialogs::ScopedDialogs(Dialogs& dialogs) : previous_(current) {
    current = &dialogs;
}

ScopedDialogs::~ScopedDialogs() {
    current = previous_;
}

}  // namespace kavelo::platform
