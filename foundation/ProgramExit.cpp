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
    // A copy: the steps may replace the hook while they run.
    if (const ExitHook steps = hook()) {
        steps();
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
