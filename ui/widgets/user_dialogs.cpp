/*
 * Puts the questions and notices that wait for the user on Qt's standard dialogs, behind a
 * replaceable interface. Callers fetch the set in use through one function, which returns an
 * installed replacement or else a shared Qt-backed instance. A scoped object installs a
 * replacement by changing one file-wide pointer and puts the former one back when it ends. Text
 * crosses between std::string and QString as UTF-8, and a cancelled chooser comes back as an empty
 * optional.
 */
#include "user_dialogs.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>
#include <QProgressDialog>

#include "res/strings.h"

namespace kavelo::widgets {

namespace {
QtDialogs& RealDialogs() {
    static QtDialogs dialogs;
    return dialogs;
}
// Not owned; null stands for the real dialogs. An installed object must outlive its scope.
Dialogs* current = nullptr;

// A job shorter than this ends before its progress window would be read:
// the window comes only when a job takes longer (as Qt's own dialog does
// by default, a little sooner).
constexpr int kShowProgressAfterMs = 500;

// A progress window with a cancel button; the window under it stays in use
// (its owner keeps the user from starting a second job meanwhile).
class QtProgress : public Progress {
public:
    QtProgress(QWidget* owner, const std::string& text, int total)
        : dialog_(QString::fromStdString(text), QCoreApplication::translate("kavelo", "取消"), 0, total, owner) {
        // With a modal window, setValue would process events itself; non-modal leaves them to the
        // caller's event loop.
        dialog_.setWindowModality(Qt::NonModal);
        dialog_.setMinimumDuration(kShowProgressAfterMs);
        // Without these two, reaching the maximum would reset and hide the window; it stays until
        // this object is destroyed.
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
        dialog_.setValue(0);
    }
    void SetProgress(int done, int total) override {
        // The maximum goes first: if the total grows from 10 to 20 with 15 done, 15 would be out
        // of range under the old maximum and ignored.
        dialog_.setMaximum(total);
        dialog_.setValue(done);
    }
    bool Cancelled() override { return dialog_.wasCanceled(); }

private:
    // Held by value yet a child of owner, so it must be destroyed before owner deletes its
    // children.
    QProgressDialog dialog_;
};
}  // namespace

void QtDialogs::MessageBox(QWidget* owner, const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(ui::kMessageTitle), QString::fromStdString(text),
                    QMessageBox::Ok, owner);
    box.exec();
}

std::optional<std::string> QtDialogs::ChooseFolder(QWidget* owner, const std::string& start) {
    const QString folder = QFileDialog::getExistingDirectory(owner, QString(), QString::fromStdString(start));
    if (folder.isEmpty()) return std::nullopt;
    return folder.toStdString();
}

std::optional<std::string> QtDialogs::ChooseFile(QWidget* owner, const std::string& initialPath) {
    QFileDialog dialog(owner, QString(), QString::fromStdString(initialPath));
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

std::optional<std::string> QtDialogs::ChoosePictureFile(QWidget* owner, const std::string& start) {
    const QString file = QFileDialog::getOpenFileName(
        owner, QString(), QString::fromStdString(start),
        QCoreApplication::translate("kavelo", "图片 (*.png *.bmp *.PNG *.BMP)"));
    if (file.isEmpty()) return std::nullopt;
    return file.toStdString();
}

int QtDialogs::RunModal(QDialog& dialog) {
    return dialog.exec();
}

void QtDialogs::OpenFolder(const std::string& folder) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)));
}

std::unique_ptr<Progress> QtDialogs::BeginProgress(QWidget* owner, const std::string& text, int total) {
    return std::make_unique<QtProgress>(owner, text, total);
}

Dialogs& CurrentDialogs() {
    return current != nullptr ? *current : RealDialogs();
}

ScopedDialogs::ScopedDialogs(Dialogs& dialogs) : previous_(current) {
    current = &dialogs;
}

// Scopes must end in reverse order: with A, then B inside it, the pointer goes null, A, B, A,
// null.
ScopedDialogs::~ScopedDialogs() {
    current = previous_;
}

}  // namespace kavelo::widgets
