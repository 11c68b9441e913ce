#include "timer/MTicklet.h"

#include "platform/core/OrderedDictionary.h"
#include "platform/threadtimer/ThreadTimer.h"
#include "timer/clsTicklet.h"

#include <QList>
#include <QString>
#include <memory>

namespace MTicklet {
namespace {

using Registry = platform::OrderedDictionary<clsTicklet*>;

// colTimers of this thread; absent while no timer runs on it. Registries of
// different threads never meet, so nothing is locked.
thread_local std::unique_ptr<Registry> colTimers;

QString keyOf(std::uintptr_t id) {
    return QLatin1Char('T') + QString::number(id);
}

} // namespace

std::uintptr_t StartTimer(clsTicklet* object, std::int32_t interval, std::uintptr_t id) {
    try {
        if (!colTimers) {
            colTimers = std::make_unique<Registry>();
        }
        if (id != 0 || interval <= 0) {
            if (colTimers->Count() == 0) {
                colTimers.reset();
            }
            return id;
        }
        const std::uintptr_t newId =
            platform::threadtimer::SetTimer(nullptr, 0, static_cast<std::uint32_t>(interval), &TimerProc);
        if (newId == 0) {
            if (colTimers->Count() == 0) {
                colTimers.reset();
            }
            return 0;
        }
        try {
            colTimers->Add(keyOf(newId), object);
        } catch (...) {
            platform::threadtimer::KillTimer(nullptr, newId);
            return 0;
        }
        return newId;
    } catch (...) {
        return 0;
    }
}

void StopTimer(std::uintptr_t& id) {
    if (!colTimers || id == 0) {
        return;
    }
    if (!platform::threadtimer::KillTimer(nullptr, id)) {
        return;
    }
    colTimers->Remove(keyOf(id));
    id = 0;
    if (colTimers->Count() == 0) {
        colTimers.reset();
    }
}

void TimerProc(void* window, std::uint32_t message, std::uintptr_t timerId, std::uint32_t time) {
    Q_UNUSED(window);
    Q_UNUSED(time);
    if (message != platform::threadtimer::WM_TIMER || !colTimers) {
        return;
    }
    try {
        // The keys as they stand now; each object is looked up again before
        // its turn, so that handlers may stop timers, release objects (which
        // removes their entries), drop the registry or run this procedure
        // again from a nested message loop.
        const QList<QString> keys = colTimers->Keys();
        for (const QString& key : keys) {
            if (!colTimers) {
                return;
            }
            clsTicklet* const* entry = colTimers->find(key);
            if (entry == nullptr) {
                continue;
            }
            clsTicklet* object = *entry;
            // The loop's own reference for the length of the call: an object
            // released inside its handler ends after the handler returns.
            const std::shared_ptr<clsTicklet> hold = object->weak_from_this().lock();
            object->TimerCallBack(timerId);
        }
    } catch (...) {
        // Nothing of a tick reaches the event loop.
    }
}

int registeredCount() {
    return colTimers ? static_cast<int>(colTimers->Count()) : 0;
}
bool registryExists() {
    return colTimers != nullptr;
}

} // namespace MTicklet
