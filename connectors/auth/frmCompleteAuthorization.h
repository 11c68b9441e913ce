#pragma once

#include "connectors/auth/TwoStepWindow.h"
#include "platform/ui/FormInstance.h"

namespace connectors {

// The second two-step window: waits while the user authorizes the program on
// the service's web site. "Complete Authorization" answers OK true.
class frmCompleteAuthorization final : public TwoStepWindow,
                                       public platform::ui::FormInstance<frmCompleteAuthorization> {
    Q_OBJECT
public:
    frmCompleteAuthorization();

    [[nodiscard]] DialogButton* cmdCompleteAuthorization() const { return cmdMain(); }

protected:
    void unloadSelf() override { Unload(this); }
};

} // namespace connectors
