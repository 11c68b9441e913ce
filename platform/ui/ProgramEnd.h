#pragma once

#include <functional>

// Ending the program at once, as the system's "End" does: no further event
// handler runs. Callers return right after calling End(). Tests install a
// handler that records the request instead of ending the test process.
namespace platform::ui {

void End(int exitCode = 0);

using EndHandler = std::function<void(int exitCode)>;
EndHandler setEndHandler(EndHandler handler);

} // namespace platform::ui
