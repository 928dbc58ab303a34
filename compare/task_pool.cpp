#include "task_pool.h"

#include <chrono>

namespace kavelo {

namespace {

// How long a thread that has run out of work looks for more before it
// sleeps. A sleeping thread took 35 to 150 µs to wake on this virtual
// machine, and a comparison hands its threads one short stretch of work
// after another (the first pass, the search for moved pictures, the next
// edition): threads that slept between them came late to each.
constexpr auto kSpin = std::chrono::microseconds(500);

}  // namespace

TaskPool& TaskPool::Shared() {
    // Never destroyed: threads that wait for work at exit end with the
    // process, and no caller can find the pool gone during static
    // destruction.
    static TaskPool* pool = new TaskPool();
    return *pool;
}

void TaskPool::Run(int helpers, const std::function<void()>& work) {
    if (helpers <= 0) {
        work();
        return;
    }
    Job job;
    job.work = &work;
    job.wanted.store(helpers);
    Job* none = nullptr;
    if (!offered_.compare_exchange_strong(none, &job)) {
        work();  // the threads are lent to another caller
        return;
    }
    {
        std::lock_guard lock(mutex_);
        while (threads_.size() < static_cast<std::size_t>(helpers)) threads_.emplace_back([this] { Serve(); });
    }
    ++offers_;
    offers_.notify_all();
    work();
    // Helpers that come now find nothing on offer; those that took the job
    // are waited for.
    offered_.store(nullptr);
    for (int visitors; (visitors = visiting_.load()) != 0;) visiting_.wait(visitors);
    std::unique_lock lock(job.mutex);
    job.left.wait(lock, [&] { return job.running == 0; });
}

void TaskPool::Serve() {
    std::uint32_t seen = 0;  // the last offer this thread looked at
    for (;;) {
        auto until = std::chrono::steady_clock::now() + kSpin;
        for (;;) {
            const std::uint32_t offer = offers_.load();
            if (offer != seen && offered_.load() != nullptr) {
                seen = offer;
                break;
            }
            if (std::chrono::steady_clock::now() < until) {
                std::this_thread::yield();
            } else {
                offers_.wait(offer);  // until the next offer
                until = std::chrono::steady_clock::now() + kSpin;
            }
        }
        ++visiting_;
        Job* job = offered_.load();
        if (job != nullptr && job->wanted.fetch_sub(1) > 0) {
            std::lock_guard lock(job->mutex);
            ++job->running;
        } else {
            job = nullptr;
        }
        if (--visiting_ == 0) visiting_.notify_all();
        if (job == nullptr) continue;
        (*job->work)();
        // Told under the job's lock: the caller, which may return at once,
        // takes it before it looks.
        std::lock_guard lock(job->mutex);
        if (--job->running == 0) job->left.notify_all();
    }
}

}  // namespace kavelo
