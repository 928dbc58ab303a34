#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kavelo {

// Threads kept for the whole run, lent to whoever runs work on several
// threads. Starting and ending a thread costs 30 to 50 µs here: a
// comparison that started fourteen for each edition spent half a
// millisecond on it, as long as a plain read of a tenth of an installation.
class TaskPool {
public:
    // The one pool of the process, started on first use and never ended:
    // its idle threads wait and cost nothing.
    static TaskPool& Shared();

    // Calls work on this thread and on up to helpers of the pool's threads
    // at once, and returns once every call has returned. The pool lends its
    // threads to one caller at a time: another caller meanwhile (work that
    // runs work of its own among them) runs its work alone. So work must be
    // able to do all of it alone, as when it takes its tasks from a shared
    // counter.
    void Run(int helpers, const std::function<void()>& work);

private:
    struct Job {
        const std::function<void()>* work = nullptr;
        std::atomic<int> wanted{0};  // helpers that may still start
        std::mutex mutex;            // guards running
        std::condition_variable left;
        int running = 0;             // helpers in work now
    };

    TaskPool() = default;
    void Serve();

    // The job on offer, taken by the threads without a lock. A thread
    // counts itself in visiting_ before it looks at the job and out once it
    // has either counted itself among the job's running helpers or let it
    // be; the caller, once it has withdrawn its job, waits for the count to
    // fall to zero and then for its running helpers. (A count of the
    // helpers in work would never fall while one of them waited for work
    // of its own.)
    std::atomic<Job*> offered_{nullptr};
    std::atomic<int> visiting_{0};
    // One more with each job offered; idle threads sleep on it.
    std::atomic<std::uint32_t> offers_{0};

    std::mutex mutex_;  // guards threads_
    std::vector<std::thread> threads_;
};

}  // namespace kavelo
