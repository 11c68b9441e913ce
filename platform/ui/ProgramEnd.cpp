/*
 * Ends the process through std::exit, or hands the exit code to an installed handler instead; in
 * that case End() returns, so its caller has to return too.
 */
#include "platform/ui/ProgramEnd.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

namespace platform::ui {
namespace {
EndHandler& handler() {
    static EndHandler h;
    return h;
}
} // namespace

void End(int exitCode) {
    if (const EndHandler& h = handler()) {
        h(exitCode);
        return;
    }
    std::fflush(nullptr);
    std::exit(exitCode);
}

EndHandler setEndHandler(EndHandler h) {
    EndHandler previous = std::move(handler());
    handler() = std::move(h);
    return previous;
}

} // namespace platform::ui
