#pragma once

class QWidget;

namespace modMain {

// The modal guard: shows the window modally without an owner and keeps
// ProgramState.blnModalOpen set while it is up, so tray clicks are refused.
// A flag that is already set (a dialog opened from another dialog) is left
// alone, so it stays set until the outermost guarded dialog closes. A failure
// to show restores the flag and goes on to the caller.
void ShowModal(QWidget* window);

} // namespace modMain
