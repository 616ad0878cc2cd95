#pragma once
// Work spread over threads, the calling thread among them.
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace tarn {

// Runs work(caller) on `threads` threads at once (at least the calling thread), caller being true on
// the calling thread alone: what must run there (progress reports, a stop condition the caller polls)
// runs on it. The first exception raised on any thread sets `stop`, so that the others can end early,
// and is raised again on the calling thread once every thread has ended.
template <class Work> void RunOnThreads(int threads, std::atomic<bool>& stop, Work&& work) {
    std::exception_ptr error;
    std::mutex errorLock;
    const auto guarded = [&](bool caller) {
        try {
            work(caller);
        } catch (...) {
            std::lock_guard lock(errorLock);
            if (!error)
                error = std::current_exception();
            stop = true;
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(guarded, false);
    guarded(true);
    for (std::thread& t : pool)
        t.join();
    if (error)
        std::rethrow_exception(error);
}

} // namespace tarn
