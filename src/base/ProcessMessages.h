#pragma once
// The solver loop runs on the user-interface thread and lets the window process its pending messages
// once per generation. The core knows no window system: it calls this process-wide hook, which does
// nothing until the desktop application installs its own (QCoreApplication::processEvents).
#include <functional>

namespace tarn {

using TProcessMessagesHook = std::function<void()>;

// Installs the hook; an empty function restores the default (nothing).
void SetProcessMessagesHook(TProcessMessagesHook hook);
// Runs the installed hook once.
void ProcessPendingMessages();

} // namespace tarn
