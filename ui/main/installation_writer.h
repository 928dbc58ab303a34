#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "batch_runner.h"
#include "importer.h"
#include "installation.h"

namespace kavelo::ui {

// The window's Importer. Before it writes, the window lets go of its
// archives and the writer waits until every reader holding them (a
// thumbnail worker, an animation list) has let go too; the import is then
// written on the batch runner's thread, so that no other batch starts
// meanwhile, and the folder is opened again.
class InstallationWriter : public QObject, public Importer {
    Q_OBJECT
public:
    // What the writer asks of the window.
    struct Window {
        std::function<std::filesystem::path()> root;
        // Every page and the settings let go of the archives; gives what
        // they held.
        std::function<viewer::InstallationPtr()> letGo;
        // Opens the folder again; the pages show what they showed before.
        std::function<void()> reopen;
    };

    InstallationWriter(BatchRunner& batches, Window window, QObject* parent = nullptr);

    std::filesystem::path gameRoot() const override { return window_.root(); }
    void Write(QWidget* owner, ImportPlan plan, Done done) override;
    // True from Write until done has been called.
    bool writing() const { return pending_.has_value(); }

private:
    void StartWhenLetGo();
    void Finish(const ImportOutcome& outcome);

    BatchRunner& batches_;
    Window window_;
    struct Pending {
        QPointer<QWidget> owner;
        std::shared_ptr<const ImportPlan> plan;
        Done done;
        std::weak_ptr<const viewer::Installation> held;
        int waited = 0;
    };
    std::optional<Pending> pending_;
    // Looks again whether the last reader let go.
    QTimer wait_;
};

}  // namespace kavelo::ui
