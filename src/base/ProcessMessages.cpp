#include "base/ProcessMessages.h"

#include <mutex>
#include <utility>

namespace tarn {

namespace {
TProcessMessagesHook& hookSlot() {
    static TProcessMessagesHook hook;
    return hook;
}
// Fits on other threads (a bootstrap's workers) read the hook while the window may install another.
std::mutex& hookLock() {
    static std::mutex lock;
    return lock;
}
} // namespace

void SetProcessMessagesHook(TProcessMessagesHook hook) {
    std::lock_guard lock(hookLock());
    hookSlot() = std::move(hook);
}

void ProcessPendingMessages() {
    // A copy, so that a hook replacing itself while it runs stays alive until it returns.
    TProcessMessagesHook hook;
    {
        std::lock_guard lock(hookLock());
        hook = hookSlot();
    }
    if (hook)
        hook();
}

} // namespace tarn
