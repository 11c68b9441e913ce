#pragma once

namespace platform::ui {
class CommonDialog;
}

// What the tray host window lends to other windows: its common file dialog
// (frmLoad.cmdlg). The tray host hands its own dialog over when it loads and
// takes it back when it unloads; until then a dialog of this module stands
// in, so a window that borrows one always gets a dialog.
namespace TrayHost {

[[nodiscard]] platform::ui::CommonDialog& cmdlg();

// Lends the host's dialog (nullptr takes it back). The host keeps it alive
// for as long as it is lent.
void setCommonDialog(platform::ui::CommonDialog* dialog);

} // namespace TrayHost
