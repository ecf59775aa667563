#include "engine/WorkerPool.h"

#include <vips/vips.h>

#include <algorithm>
#include <system_error>

// Under the address and thread sanitizers their allocator holds the memory, not glibc's: trimming
// glibc's arenas frees nothing there, and workers that trim first set glibc's allocator up side by
// side, which it does not survive (it crashed reading a half-made arena).
#if defined(__GLIBC__) && !defined(VANTRELL_ADDRESS_SANITIZER) && !defined(VANTRELL_THREAD_SANITIZER)
#define VANTRELL_TRIM_MALLOC 1
#include <malloc.h>
#endif

namespace engine {

WorkerPool::WorkerPool(int workers) : asked_(std::max(1, workers)) {
    threads_.reserve(size_t(std::max(1, workers)));
    try {
        for (int i = 0; i < std::max(1, workers); ++i)
            threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        // The system has no more threads to give: the batch goes on with the workers it got.
        if (threads_.empty()) throw;
    }
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

void WorkerPool::submit(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void WorkerPool::work() {
    [[maybe_unused]] int done = 0; // files done, for a lone worker's trim every eighth
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) break; // stopping, and nothing left to run
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
        vips_thread_shutdown();
#if defined(VANTRELL_TRIM_MALLOC)
        // A file's pictures are freed in pieces across the shared malloc arenas; handing the
        // free pages back after each file keeps a long batch at the peak of a short one
        // (measured: 1,000 files otherwise peaked about a tenth above 40). A lone worker's file
        // runs on all of vips' threads, which reuse those pages for the next file: handing them
        // back after every file cost a sixth of the batch's time (the pages fault in again), so
        // it hands them back every eighth file.
        if (asked_ > 1 || ++done % 8 == 0) malloc_trim(0);
#endif
    }
    vips_thread_shutdown();
}

} // namespace engine
