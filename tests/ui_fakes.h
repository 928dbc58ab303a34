#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "widgets/user_dialogs.h"

namespace kavelo::test {

// Answers every question a page asks the user without a nested loop, and
// remembers what was shown.
class FakeDialogs : public widgets::Dialogs {
public:
    struct Box {
        std::string text;
    };

    void MessageBox(QWidget*, const std::string& text) override { boxes.push_back({text}); }
    std::optional<std::string> ChooseFolder(QWidget*, const std::string& start) override {
        folderStarts.push_back(start);
        return folderAnswer;
    }
    std::optional<std::string> ChooseFile(QWidget*, const std::string& initialPath) override {
        fileStarts.push_back(initialPath);
        return fileAnswer;
    }

    // Shows a Qt dialog without its loop and lets the test act on it; the
    // result is what the dialog ended with, or rejected when the test did
    // not end it.
    int RunModal(QDialog& dialog) override {
        dialog.setResult(QDialog::Rejected);
        dialog.show();
        dialogNames.push_back(dialog.objectName().toStdString());
        if (onDialog) onDialog(dialog);
        dialog.hide();
        return dialog.result();
    }

    void OpenFolder(const std::string& folder) override { openedFolders.push_back(folder); }

    std::vector<Box> boxes;
    std::vector<std::string> openedFolders;
    std::optional<std::string> folderAnswer;
    std::vector<std::string> folderStarts;
    std::optional<std::string> fileAnswer;
    std::vector<std::string> fileStarts;
    std::vector<std::string> dialogNames;
    std::function<void(QDialog&)> onDialog;
};

// Delivers the GUI thread's events until done (work on other threads has
// come back), or the time is up; whether it is done.
inline bool WaitUntil(const std::function<bool()>& done, int milliseconds = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Runs whatever has been posted, and what that posts in turn.
inline void DeliverPosted() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace kavelo::test
