#include "base/ProcessMessages.h"

#include <utility>

namespace tarn {

namespace {
TProcessMessagesHook& hookSlot() {
    static TProcessMessagesHook hook;
    return hook;
}
} // namespace

void SetProcessMessagesHook(TProcessMessagesHook hook) {
    hookSlot() = std::move(hook);
}

void ProcessPendingMessages() {
    // A copy, so that a hook replacing itself while it runs stays alive until it returns.
    TProcessMessagesHook hook = hookSlot();
    if (hook)
        hook();
}

} // namespace tarn
