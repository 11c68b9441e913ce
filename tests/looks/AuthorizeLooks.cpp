// The two-step authorization windows in the dialogs' style.
#include "Looks.h"
#include "connectors/auth/frmAuthorize.h"
#include "connectors/auth/frmCompleteAuthorization.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>

namespace {

// Form needs a static Get() returning the window and a static Unload(). The picture is saved
// before the unload, because the reference is not to be used after it.
template <typename Form> void renderAndUnload(const QString& path) {
    Form& window = Form::Get();
    looks::grabWindow(&window).save(path);
    Form::Unload();
    // Carries out pending deleteLater() calls now, as no event loop runs between the two windows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void renderAuthorizeWindows(const QString& folder) {
    QDir().mkpath(folder);
    const QString dir = folder + QLatin1Char('/');
    renderAndUnload<connectors::frmAuthorize>(dir + QStringLiteral("auth_authorize.png"));
    renderAndUnload<connectors::frmCompleteAuthorization>(dir +
                                                          QStringLiteral("auth_complete_authorization.png"));
}

const LookRegistrar registrar("authorize", renderAuthorizeWindows);

} // namespace
