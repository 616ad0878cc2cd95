// Work on several threads: the calling thread among them and alone told so, the first failure of any
// thread raised on the calling one once all have ended, with the stop flag set for the others.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "base/WorkerThreads.h"

namespace tarn {
namespace {

TEST(WorkerThreads, EveryThreadRunsOnceAndOnlyTheCallerIsTheCaller) {
    for (const int threads : {1, 2, 4}) {
        std::atomic<bool> stop{false};
        std::mutex lock;
        std::set<std::thread::id> ran;
        int callers = 0;
        std::thread::id callerId;
        RunOnThreads(threads, stop, [&](bool caller) {
            std::lock_guard guard(lock);
            ran.insert(std::this_thread::get_id());
            if (caller) {
                ++callers;
                callerId = std::this_thread::get_id();
            }
        });
        EXPECT_EQ(int(ran.size()), threads);
        EXPECT_EQ(callers, 1);
        EXPECT_EQ(callerId, std::this_thread::get_id());
        EXPECT_FALSE(stop);
    }
}

TEST(WorkerThreads, AFailureOnAnotherThreadStopsTheRestAndIsRaisedOnTheCaller) {
    std::atomic<bool> stop{false};
    std::atomic<int> sawStop{0};
    EXPECT_THROW(RunOnThreads(3, stop,
                              [&](bool caller) {
                                  if (!caller)
                                      throw std::runtime_error("a worker failed");
                                  // The caller keeps working until the failure tells it to stop.
                                  while (!stop.load())
                                      std::this_thread::yield();
                                  ++sawStop;
                              }),
                 std::runtime_error);
    EXPECT_TRUE(stop);
    EXPECT_EQ(sawStop, 1);
}

} // namespace
} // namespace tarn
