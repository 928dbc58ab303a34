#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <string>

class QDialog;

namespace kavelo::widgets {

// A window that shows how far a long job has come and offers to cancel it.
// The job runs elsewhere; its owner passes its reports on and asks whether
// the user cancelled, on the user-interface thread, whose events go on.
class Progress {
public:
    virtual ~Progress() = default;
    // done of total steps finished.
    virtual void SetProgress(int done, int total) = 0;
    // True once the user has asked to stop.
    virtual bool Cancelled() = 0;
};

// Everything that waits for the user in a nested loop goes through this
// interface: message boxes, the folder and file choosers and modal
// dialogs. Tests install their own and answer without a loop.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Shows text with an OK button, titled "Kavelo".
    virtual void MessageBox(QWidget* owner, const std::string& text) = 0;
    // A folder, or nothing when the user cancels.
    virtual std::optional<std::string> ChooseFolder(QWidget* owner, const std::string& start) = 0;
    // The full path of a file picked or typed (it need not exist), or
    // nothing when the user cancels.
    virtual std::optional<std::string> ChooseFile(QWidget* owner, const std::string& initialPath) = 0;
    // A PNG or BMP file that exists, to be read; nothing when the user
    // cancels. By default the file chooser above.
    virtual std::optional<std::string> ChoosePictureFile(QWidget* owner, const std::string& start) {
        return ChooseFile(owner, start);
    }
    // Runs a Qt dialog in Qt's own modal loop and returns its result
    // (QDialog::Accepted or Rejected).
    virtual int RunModal(QDialog& dialog) = 0;
    // Shows a folder in the desktop's file manager.
    virtual void OpenFolder(const std::string& folder) = 0;
    // Opens a progress window for a job of total steps; it closes when the
    // object is destroyed. None by default: the job then runs to its end.
    virtual std::unique_ptr<Progress> BeginProgress(QWidget* /*owner*/, const std::string& /*text*/, int /*total*/) {
        return nullptr;
    }
};

// The real ones, on Qt's standard dialogs.
class QtDialogs : public Dialogs {
public:
    void MessageBox(QWidget* owner, const std::string& text) override;
    std::optional<std::string> ChooseFolder(QWidget* owner, const std::string& start) override;
    std::optional<std::string> ChooseFile(QWidget* owner, const std::string& initialPath) override;
    std::optional<std::string> ChoosePictureFile(QWidget* owner, const std::string& start) override;
    int RunModal(QDialog& dialog) override;
    void OpenFolder(const std::string& folder) override;
    std::unique_ptr<Progress> BeginProgress(QWidget* owner, const std::string& text, int total) override;
};

// The dialogs in use: the real ones unless replaced.
Dialogs& CurrentDialogs();

// Replaces the dialogs for its lifetime.
class ScopedDialogs {
public:
    explicit ScopedDialogs(Dialogs& dialogs);
    ~ScopedDialogs();
    ScopedDialogs(const ScopedDialogs&) = delete;
    ScopedDialogs& operator=(const ScopedDialogs&) = delete;

private:
    Dialogs* previous_;
};

}  // namespace kavelo::widgets
