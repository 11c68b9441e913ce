#include "connectors/auth/AuthBrowserLink.h"

#include "foundation/ProgramState.h"
#include "foundation/windows/ModalGuard.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>
#include <utility>

namespace connectors {
namespace {

const QString WindowName = QStringLiteral("frmAuthBrowser");

// The window's interface as the connectors use it: the module and the three
// addresses, then a modal show that ends with the hand-back in
// ProgramState.strAuthResult.
class AuthWindow final : public QDialog {
public:
    AuthWindow() { setObjectName(WindowName); }
    int Module = 0;
    QString SuccessURL;
    QString FailedURL;
    QString ActionURL;
};

[[nodiscard]] bool authWindowShowing() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == WindowName && w->isVisible()) {
            return true;
        }
    }
    return false;
}

struct FlagsClearer {
    ~FlagsClearer() { ProgramState.blnAuthBrowserOpen = false; }
};

} // namespace

std::optional<QString> RunAuthBrowser(const AuthBrowserRequest& request) {
    if (authWindowShowing()) {
        return std::nullopt;
    }
    ProgramState.blnAuthBrowserOpen = false;
    ProgramState.strAuthResult.clear();
    {
        const FlagsClearer clearer;
        AuthWindow window;
        window.Module = request.module;
        window.SuccessURL = request.successUrl;
        window.FailedURL = request.failedUrl;
        window.ActionURL = request.actionUrl;
        // Also readable without the window's type (the tests' stand-in user).
        window.setProperty("Module", request.module);
        window.setProperty("SuccessURL", request.successUrl);
        window.setProperty("FailedURL", request.failedUrl);
        window.setProperty("ActionURL", request.actionUrl);
        ProgramState.blnAuthBrowserOpen = true;
        modMain::ShowModal(&window);
    }
    QString result = std::exchange(ProgramState.strAuthResult, QString());
    if (result.isEmpty()) {
        return std::nullopt;
    }
    return result;
}

} // namespace connectors
