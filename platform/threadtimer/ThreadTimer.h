#pragma once

#include <cstdint>

// Thread timers that need no window, as SetTimer/KillTimer with no window
// offer them: each running timer has an id of its own (never 0), and its
// callback runs on the thread that started it, from that thread's event loop.
// A thread without an event loop gets no timer (SetTimer returns 0).
namespace platform::threadtimer {

inline constexpr std::uint32_t WM_TIMER = 0x113;

// window (always null here), message (WM_TIMER), timer id, tick count in ms.
using TIMERPROC = void (*)(void* window, std::uint32_t message, std::uintptr_t timerId, std::uint32_t time);

// Starts a periodic timer of `elapse` ms on the calling thread; returns its id,
// or 0 when no timer can be made (no event loop, a period of 0 or less, no callback).
[[nodiscard]] std::uintptr_t SetTimer(void* window, std::uintptr_t id, std::uint32_t elapse, TIMERPROC proc);

// Stops a timer of the calling thread. False when the id names no running
// timer of this thread.
bool KillTimer(void* window, std::uintptr_t id);

} // namespace platform::threadtimer
