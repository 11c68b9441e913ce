/*
 * Wraps the platform's modal show so that the outermost call alone sets and clears the shared
 * blnModalOpen flag, even when an exception passes through.
 */
#include "foundation/windows/ModalGuard.h"

#include "foundation/ProgramState.h"
#include "platform/ui/ModalShow.h"

namespace modMain {

void ShowModal(QWidget* window) {
    if (ProgramState.blnModalOpen) {
        platform::ui::ShowModal(window);
        return;
    }
    ProgramState.blnModalOpen = true;
    try {
        platform::ui::ShowModal(window);
    } catch (...) {
        ProgramState.blnModalOpen = false;
        throw;
    }
    ProgramState.blnModalOpen = false;
}

} // namespace modMain
