#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace MTicklet {
void TimerProc(void* window, std::uint32_t message, std::uintptr_t timerId, std::uint32_t time);
}

// A periodic timer that needs no window: set Interval (ms, 1000 at first) and
// Enabled, and the Timer handler runs once per period on the thread that
// enabled it, from that thread's event loop. Each running object holds one
// thread timer; MTicklet routes its ticks to the object.
//
// Objects are apartment-bound: use, enable and release one on the thread that
// made it. Hold it in a std::shared_ptr (as created by ProgID) so that a tick
// keeps the object alive while its handler runs; the handler may stop the
// timer, change the interval, release the object or pump messages.
class clsTicklet final : public std::enable_shared_from_this<clsTicklet> {
public:
    clsTicklet() = default;
    ~clsTicklet();
    clsTicklet(const clsTicklet&) = delete;
    clsTicklet& operator=(const clsTicklet&) = delete;

    void setEnabled(bool blnEnabled) noexcept;
    [[nodiscard]] bool Enabled() const noexcept;
    void setInterval(std::int32_t lngInterval) noexcept;
    [[nodiscard]] std::int32_t Interval() const noexcept { return m_lInterval; }

    // The Timer event. The handler holds no reference to this object; an
    // exception it throws is discarded and the timer keeps running.
    using TimerHandler = std::function<void()>;
    void setTimerHandler(TimerHandler handler) { m_timerHandler = std::move(handler); }

private:
    friend void MTicklet::TimerProc(void*, std::uint32_t, std::uintptr_t, std::uint32_t);
    void TimerCallBack(std::uintptr_t id) noexcept;

    std::int32_t m_lInterval = 1000;
    std::uintptr_t m_lTimerID = 0;
    TimerHandler m_timerHandler;
};

namespace Ticklet {
// The ProgID under which the upload server creates its timers.
inline constexpr char16_t ProgId[] = u"Ticklet.clsTicklet";
} // namespace Ticklet
