#pragma once

#include <chrono>

namespace modMain {

// Starts one connectivity probe: an asynchronous GET of the Graph API
// server's "/me" without credentials (operation 25 of clsFBCallback). Until a
// probe has ever answered it also waits for this one, running the event
// loop, at most for the probe wait limit; a wait that reaches the limit
// leaves the program offline. Later probes return right after sending.
void ProbeInternet();

// The longest the first probe is waited for (15 s; tests shorten it).
void setProbeWaitLimit(std::chrono::milliseconds limit);
[[nodiscard]] std::chrono::milliseconds probeWaitLimit();

} // namespace modMain
