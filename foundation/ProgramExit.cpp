/*
 * Runs the installed exit hook, or ends the program with code 0 while the hook is empty.
 */
#include "foundation/ProgramExit.h"

#include "platform/ui/ProgramEnd.h"

namespace ProgramExit {

namespace {
ExitHook& hook() {
    // Built on first use, whichever caller comes first.
    static ExitHook h;
    return h;
}
} // namespace

void ExitProgram() {
    if (hook()) {
        hook()();
    } else {
        platform::ui::End(0);
    }
}

ExitHook setExitHook(ExitHook h) {
    ExitHook previous = std::move(hook());
    hook() = std::move(h);
    return previous;
}

} // namespace ProgramExit
