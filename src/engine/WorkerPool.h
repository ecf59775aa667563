#pragma once
// A fixed set of worker threads for one batch: jobs are taken in the order they were given, by
// whichever worker is free. The owner bounds how many jobs it gives at once; the pool itself
// only queues. Destroying the pool runs the jobs still queued and joins every worker.
//
// vips did not create these threads, so each releases vips' per-thread state (buffers kept for
// reuse) after every job and when it ends; memory then follows the files in work.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class WorkerPool {
public:
    // At least one worker; fewer than asked when the system gives no more threads (throws
    // std::system_error when it gives none).
    explicit WorkerPool(int workers);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Any thread. A job must not throw: it catches its own errors and reports them.
    void submit(std::function<void()> job);
    int size() const { return int(threads_.size()); }

private:
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    int asked_ = 1; // set before any worker starts
    std::vector<std::thread> threads_;
};

} // namespace engine
