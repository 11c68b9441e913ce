/*
 * Keeps one borrowed pointer, which it does not own, and chooses between it and a static dialog at
 * each call.
 */
#include "foundation/TrayHost.h"

#include "platform/ui/CommonDialog.h"

namespace TrayHost {
namespace {
platform::ui::CommonDialog* lent = nullptr;
}

platform::ui::CommonDialog& cmdlg() {
    static platform::ui::CommonDialog standIn;
    return lent != nullptr ? *lent : standIn;
}

void setCommonDialog(platform::ui::CommonDialog* dialog) {
    lent = dialog;
}

} // namespace TrayHost
