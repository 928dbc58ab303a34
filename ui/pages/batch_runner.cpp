#include "batch_runner.h"

#include <QEventLoop>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>

#include "save_progress.h"

namespace kavelo::ui {

namespace {
// How many items the batch may run ahead of the last report the GUI thread
// took: enough never to wait for a GUI thread that keeps up, few enough
// that a cancel takes effect soon even while the GUI thread is busy.
constexpr std::int32_t kReportLead = 256;
// A report goes to the GUI thread at most this often (unless the batch is
// half its lead ahead, or done): one per item would wake the GUI thread
// tens of thousands of times a second, taking a core from the batch.
constexpr auto kReportInterval = std::chrono::milliseconds(20);
// How often the progress window's cancel button is looked at.
constexpr int kCancelPollMs = 50;
}  // namespace

// What the batch's thread and the runner share. Reports are merged: while
// one is on its way to the GUI thread, later ones only update it.
struct BatchRunner::Shared {
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::condition_variable taken;
    std::int32_t done = 0;          // under mutex: the latest report
    std::int32_t total = 0;         // under mutex
    bool posted = false;            // under mutex: a report is on its way
    std::int32_t acknowledged = 0;  // under mutex: the report the GUI thread took last
};

namespace {
// The batch's side of the reports.
class QueuedProgress : public BatchProgress {
public:
    using Post = std::function<void()>;
    QueuedProgress(Post post, std::atomic<bool>& cancelled, std::mutex& mutex, std::condition_variable& taken,
                   std::int32_t& done, std::int32_t& total, bool& posted, const std::int32_t& acknowledged)
        : post_(std::move(post)),
          cancelled_(cancelled),
          mutex_(mutex),
          taken_(taken),
          done_(done),
          total_(total),
          posted_(posted),
          acknowledged_(acknowledged) {}

    void progress(std::int32_t done, std::int32_t total) override {
        std::unique_lock lock(mutex_);
        done_ = done;
        total_ = total;
        const auto now = std::chrono::steady_clock::now();
        if (!posted_ && (now - postedAt_ >= kReportInterval || done - acknowledged_ >= kReportLead / 2 || done >= total)) {
            posted_ = true;
            postedAt_ = now;
            post_();
        }
        taken_.wait(lock, [&] { return cancelled_.load() || done - acknowledged_ <= kReportLead; });
    }
    bool cancelled() override { return cancelled_.load(); }

private:
    Post post_;
    std::atomic<bool>& cancelled_;
    std::mutex& mutex_;
    std::condition_variable& taken_;
    std::int32_t& done_;
    std::int32_t& total_;
    bool& posted_;
    const std::int32_t& acknowledged_;
    std::chrono::steady_clock::time_point postedAt_{};
};
}  // namespace

BatchRunner::BatchRunner(QObject* parent) : QObject(parent) {
    cancelPoll_.setInterval(kCancelPollMs);
    connect(&cancelPoll_, &QTimer::timeout, this, [this] { CheckCancelled(); });
}

BatchRunner::~BatchRunner() { Stop(); }

void BatchRunner::Stop() {
    if (!running_) return;
    Cancel();
    if (thread_.joinable()) thread_.join();
    // Its report of the end may be on its way already: it names a batch
    // that is over.
    cancelPoll_.stop();
    window_.reset();
    shared_.reset();
    done_ = nullptr;
    running_ = false;
    emit runningChanged(false);
}

bool BatchRunner::Start(QWidget* owner, const std::string& text, std::int32_t total, Work work, Done done) {
    if (running_) return false;
    running_ = true;
    done_ = std::move(done);
    shared_ = std::make_shared<Shared>();
    if (total > kProgressThreshold) {
        window_ = widgets::CurrentDialogs().BeginProgress(owner, text, total);
        if (window_ != nullptr) cancelPoll_.start();
    }
    emit runningChanged(true);

    // The thread reaches the runner only through queued calls, which Qt
    // drops once the runner is gone; the runner waits for the thread before
    // it goes.
    // Each call names its batch: one stopped by Stop may still have a call
    // on its way when the next starts.
    const std::uint64_t serial = ++serial_;
    auto post = [this, serial] {
        QMetaObject::invokeMethod(this, [this, serial] { Report(serial); }, Qt::QueuedConnection);
    };
    thread_ = std::thread([this, serial, shared = shared_, post, work = std::move(work)] {
        QueuedProgress progress(post, shared->cancelled, shared->mutex, shared->taken, shared->done, shared->total,
                                shared->posted, shared->acknowledged);
        BatchResult result;
        try {
            result = work(progress);
        } catch (const std::exception& error) {
            result.failure = error.what();
        }
        QMetaObject::invokeMethod(this, [this, serial, result] { Finish(serial, result); }, Qt::QueuedConnection);
    });
    return true;
}

void BatchRunner::Report(std::uint64_t serial) {
    if (serial != serial_ || shared_ == nullptr) return;
    std::int32_t done = 0, total = 0;
    {
        std::lock_guard lock(shared_->mutex);
        done = shared_->done;
        total = shared_->total;
        shared_->posted = false;
    }
    if (window_ != nullptr) window_->SetProgress(done, total);
    emit progressed(done, total);
    CheckCancelled();
    {
        std::lock_guard lock(shared_->mutex);
        shared_->acknowledged = std::max(shared_->acknowledged, done);
    }
    shared_->taken.notify_all();
}

void BatchRunner::CheckCancelled() {
    if (window_ != nullptr && window_->Cancelled()) Cancel();
}

void BatchRunner::Cancel() {
    if (shared_ == nullptr) return;
    shared_->cancelled = true;
    shared_->taken.notify_all();
}

void BatchRunner::Finish(std::uint64_t serial, const BatchResult& result) {
    if (serial != serial_ || !running_) return;
    if (thread_.joinable()) thread_.join();
    cancelPoll_.stop();
    // The progress window closes before the result is told.
    window_.reset();
    shared_.reset();
    running_ = false;
    Done done = std::move(done_);
    done_ = nullptr;
    emit runningChanged(false);
    if (done) done(result);
}

void BatchRunner::WaitUntilIdle() {
    if (!running_) return;
    QEventLoop loop;
    connect(this, &BatchRunner::runningChanged, &loop, [&loop](bool running) {
        if (!running) loop.quit();
    });
    loop.exec();
}

}  // namespace kavelo::ui
