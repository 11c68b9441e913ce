#include "timer/clsTicklet.h"

#include "timer/MTicklet.h"

clsTicklet::~clsTicklet() {
    MTicklet::StopTimer(m_lTimerID);
}

void clsTicklet::setEnabled(bool blnEnabled) noexcept {
    if (blnEnabled) {
        if (!MTicklet::TimerRunning(m_lTimerID)) {
            m_lTimerID = MTicklet::StartTimer(this, m_lInterval, m_lTimerID);
        }
    } else {
        MTicklet::StopTimer(m_lTimerID);
    }
}

bool clsTicklet::Enabled() const noexcept {
    return MTicklet::TimerRunning(m_lTimerID);
}

void clsTicklet::setInterval(std::int32_t lngInterval) noexcept {
    if (lngInterval <= 0) {
        m_lInterval = 0;
        MTicklet::StopTimer(m_lTimerID);
        return;
    }
    if (MTicklet::TimerRunning(m_lTimerID)) {
        MTicklet::StopTimer(m_lTimerID);
        m_lTimerID = MTicklet::StartTimer(this, lngInterval, m_lTimerID);
    }
    m_lInterval = lngInterval;
}

void clsTicklet::TimerCallBack(std::uintptr_t id) noexcept {
    if (id != m_lTimerID || m_lTimerID == 0) {
        return;
    }
    try {
        // A copy, so that a handler that replaces or clears itself finishes
        // running on its own code.
        const TimerHandler handler = m_timerHandler;
        if (handler) {
            handler();
        }
    } catch (...) {
        // Errors of the client's handler end here; the timer runs on.
    }
}
