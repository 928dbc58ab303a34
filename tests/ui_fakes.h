#pragma once

#include <QCoreApplication>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/dialogs.h"

namespace kavelo::test {

// Answers every question a page asks the user without a nested loop, and
// remembers what was shown.
class FakeDialogs : public platform::Dialogs {
public:
    struct Box {
        std::string text;
        std::string caption;
    };

    int MessageBox(QWidget*, const std::string& text, const std::string& caption, unsigned) override {
        boxes.push_back({text, caption});
        return platform::kIdOk;
    }
    std::optional<std::string> ChooseFolder(QWidget*, const std::string& start) override {
        folderStarts.push_back(start);
        return folderAnswer;
    }
    std::optional<std::string> ChooseFile(QWidget*, const std::string& initialPath) override {
        fileStarts.push_back(initialPath);
        return fileAnswer;
    }
    // Makes the dialog's window and lets the test act on it; the result is
    // what the dialog ended with, or cancel when the test did not end it.
    int RunModal(platform::Dialog& dialog, QWidget* owner) override {
        dialog.Create(owner, false);
        modalTemplates.push_back(dialog.dialogTemplate().id);
        if (onModal) onModal(dialog);
        return dialog.ended() ? dialog.result() : platform::kIdCancel;
    }

    std::vector<Box> boxes;
    std::optional<std::string> folderAnswer;
    std::vector<std::string> folderStarts;
    std::optional<std::string> fileAnswer;
    std::vector<std::string> fileStarts;
    std::vector<int> modalTemplates;
    std::function<void(platform::Dialog&)> onModal;
};

// Runs whatever has been posted, and what that posts in turn.
inline void DeliverPosted() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace kavelo::test
