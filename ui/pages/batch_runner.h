#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "batch.h"
#include "widgets/user_dialogs.h"

class QWidget;

namespace kavelo::ui {

// Runs the window's batch exports, one at a time, on a thread of their own
// (which hands the encoding to the batch's further threads), while the GUI
// thread goes on. Progress comes back as queued calls, merged while the GUI
// thread is busy, and is shown in a
// progress window for batches of more than kProgressThreshold items; its
// cancel button stops the batch after the items being written, whose files
// stay. The runner lives on the GUI thread, where its signals and the end
// of a batch are delivered.
class BatchRunner : public QObject {
    Q_OBJECT
public:
    // Runs on the batch's thread and reports to progress.
    using Work = std::function<BatchResult(BatchProgress& progress)>;
    // Called on the GUI thread with the result, after the progress window
    // closed; never for a batch still running when the runner goes.
    using Done = std::function<void(const BatchResult& result)>;

    explicit BatchRunner(QObject* parent = nullptr);
    // Stops a running batch, as Stop does.
    ~BatchRunner() override;

    // Starts work for total items, with text in the progress window owned
    // by owner. False, and nothing done, while another batch runs.
    bool Start(QWidget* owner, const std::string& text, std::int32_t total, Work work, Done done);
    bool running() const { return running_; }
    // Stops the running batch before its next item; its end is reported.
    void Cancel();
    // Cancels the running batch and waits for its thread; its end is never
    // reported (for the window going away).
    void Stop();
    // Delivers the events of the GUI thread until no batch runs (for tests
    // and tools; the window never waits).
    void WaitUntilIdle();

signals:
    // A batch started (true) or ended (false): the pages' save actions
    // follow it.
    void runningChanged(bool running);
    // done of total items handled.
    void progressed(int done, int total);

private:
    struct Shared;
    void Report(std::uint64_t serial);
    void Finish(std::uint64_t serial, const BatchResult& result);
    void CheckCancelled();

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
    std::unique_ptr<widgets::Progress> window_;
    Done done_;
    bool running_ = false;
    std::uint64_t serial_ = 0;  // of the batch started last
    // Hears the progress window's cancel button between reports.
    QTimer cancelPoll_;
};

}  // namespace kavelo::ui
