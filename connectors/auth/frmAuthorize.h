#pragma once

#include "connectors/auth/TwoStepWindow.h"
#include "platform/ui/FormInstance.h"

namespace connectors {

// The first two-step window: asks the user's consent before the service's
// authorization page is opened in the browser. "Authorize" answers OK true.
class frmAuthorize final : public TwoStepWindow, public platform::ui::FormInstance<frmAuthorize> {
    Q_OBJECT
public:
    frmAuthorize();

    [[nodiscard]] DialogButton* cmdAuthorize() const { return cmdMain(); }

protected:
    void showEvent(QShowEvent* event) override;
    void unloadSelf() override { Unload(this); }
};

} // namespace connectors
