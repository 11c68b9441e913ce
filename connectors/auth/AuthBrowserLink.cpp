/*
 * Runs one authorization link and returns the text it hands back. An installed runner takes over
 * the whole link; otherwise a window is made and shown here, and the two meet in
 * ProgramState.strAuthResult, which is emptied before the window opens and again when its text is
 * taken. Maker and runner are single program-wide slots, so installing one replaces it for every
 * later link.
 */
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

AuthWindowMaker& maker() {
    static AuthWindowMaker instance;
    return instance;
}

std::unique_ptr<QWidget> plainWindow(const AuthBrowserRequest&) {
    auto window = std::make_unique<QDialog>();
    window->setObjectName(WindowName);
    return window;
}

// Goes by name and visibility, so a hidden window of that name does not block a new link.
[[nodiscard]] bool authWindowShowing() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == WindowName && w->isVisible()) {
            return true;
        }
    }
    return false;
}

AuthBrowserRunner& runner() {
    static AuthBrowserRunner instance;
    return instance;
}

struct FlagsClearer {
    ~FlagsClearer() { ProgramState.blnAuthBrowserOpen = false; }
};

} // namespace

AuthWindowMaker setAuthWindowMaker(AuthWindowMaker newMaker) {
    return std::exchange(maker(), std::move(newMaker));
}

AuthBrowserRunner setAuthBrowserRunner(AuthBrowserRunner newRunner) {
    return std::exchange(runner(), std::move(newRunner));
}

std::optional<QString> RunAuthBrowser(const AuthBrowserRequest& request) {
    if (authWindowShowing()) {
        return std::nullopt;
    }
    if (runner()) {
        std::optional<QString> result = runner()(request);
        // Empty text from the runner counts as no hand-back, just as it does for the window shown
        // below.
        if (result && result->isEmpty()) {
            return std::nullopt;
        }
        return result;
    }
    ProgramState.blnAuthBrowserOpen = false;
    ProgramState.strAuthResult.clear();
    {
        // Declared before the window and so destroyed after it: the flag is cleared last, also on
        // the early return and when an exception passes through.
        const FlagsClearer clearer;
        const std::unique_ptr<QWidget> window = maker() ? maker()(request) : plainWindow(request);
        if (!window) {
            return std::nullopt;
        }
        // Also readable without the window's type.
        window->setProperty("Module", request.module);
        window->setProperty("SuccessURL", request.successUrl);
        window->setProperty("FailedURL", request.failedUrl);
        window->setProperty("ActionURL", request.actionUrl);
        ProgramState.blnAuthBrowserOpen = true;
        modMain::ShowModal(window.get());
    }
    QString result = std::exchange(ProgramState.strAuthResult, QString());
    if (result.isEmpty()) {
        return std::nullopt;
    }
    return result;
}

} // namespace connectors
