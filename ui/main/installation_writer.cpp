#include "installation_writer.h"

#include <QCoreApplication>
#include <exception>
#include <utility>

#include "import_writer.h"

namespace kavelo::ui {

namespace {
// A reader lets go when it next looks at its stop flag; after this long
// the write goes ahead (on Windows it then fails with the index named, and
// nothing is lost).
constexpr int kWaitStepMs = 20;
constexpr int kWaitSteps = 250;

// Why an import did not start: another batch (or import) holds the runner.
ImportOutcome Busy() {
    ImportOutcome busy;
    busy.failure = QCoreApplication::translate("kavelo", "另一项保存正在进行, 请等它结束后再导入。").toStdString();
    return busy;
}
}  // namespace

InstallationWriter::InstallationWriter(BatchRunner& batches, Window window, QObject* parent)
    : QObject(parent), batches_(batches), window_(std::move(window)) {
    wait_.setInterval(kWaitStepMs);
    connect(&wait_, &QTimer::timeout, this, [this] { StartWhenLetGo(); });
}

void InstallationWriter::Write(QWidget* owner, ImportPlan plan, Done done) {
    if (pending_ || batches_.running()) {
        if (done) done(Busy());
        return;
    }
    pending_ = Pending{owner, std::make_shared<const ImportPlan>(std::move(plan)), std::move(done), {}, 0};
    pending_->held = window_.letGo();
    StartWhenLetGo();
}

void InstallationWriter::StartWhenLetGo() {
    if (!pending_) return;
    if (!pending_->held.expired() && ++pending_->waited < kWaitSteps) {
        wait_.start();
        return;
    }
    wait_.stop();
    auto outcome = std::make_shared<ImportOutcome>();
    auto work = [plan = pending_->plan, outcome](BatchProgress& progress) {
        BatchResult result;
        try {
            WriteOptions options;
            options.afterStep = [&progress](WriteStep step) {
                progress.progress(static_cast<std::int32_t>(step) + 1, kWriteStepCount);
            };
            const WriteResult written = ApplyImport(*plan, options);
            outcome->written = written.written;
            outcome->backupName = written.backupName;
            result.itemsWritten = written.written;
        } catch (const std::exception& error) {
            outcome->failure = error.what();
            result.failure = outcome->failure;
        }
        return result;
    };
    const std::string text = QCoreApplication::translate("kavelo", "正在写入图片…").toStdString();
    if (!batches_.Start(pending_->owner, text, pending_->plan->Changed(), std::move(work),
                        [this, outcome](const BatchResult&) { Finish(*outcome); }))
        Finish(Busy());
}

void InstallationWriter::Finish(const ImportOutcome& outcome) {
    Done done = std::move(pending_->done);
    pending_.reset();
    // The folder is opened again whether or not the write succeeded: a
    // failed one undid what it wrote.
    window_.reopen();
    if (done) done(outcome);
}

}  // namespace kavelo::ui
