#pragma once

#include <cstdint>

class clsTicklet;

// The running timers of each thread: a registry per thread, keyed "T" and the
// timer id, whose entries do not own their objects. It exists while the
// thread has a running timer.
namespace MTicklet {

// Starts a timer of `interval` ms for `object` when `id` is 0 and the interval
// is positive, and registers the object under the new id; returns the new id,
// 0 when no timer could be made, or `id` unchanged otherwise.
[[nodiscard]] std::uintptr_t StartTimer(clsTicklet* object, std::int32_t interval, std::uintptr_t id);

// Stops timer `id` and unregisters its object, setting `id` to 0. When the
// timer cannot be killed, the id and the entry stay.
void StopTimer(std::uintptr_t& id);

[[nodiscard]] inline bool TimerRunning(std::uintptr_t id) {
    return id != 0;
}

// The thread timers' callback: offers the id to every registered object of
// the calling thread, in registration order.
void TimerProc(void* window, std::uint32_t message, std::uintptr_t timerId, std::uint32_t time);

// The number of running timers registered on the calling thread, and whether
// its registry exists at all.
[[nodiscard]] int registeredCount();
[[nodiscard]] bool registryExists();

} // namespace MTicklet
