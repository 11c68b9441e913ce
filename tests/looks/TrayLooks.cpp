// The tray menu as it pops up (plain and with its first item under the
// mouse) and the call-out over a modal window.
#include "Looks.h"
#include "platform/ui/ctDropMenu.h"
#include "shell/tray/frmCallOut.h"
#include "shell/tray/frmLoad.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>

namespace {

void renderTray(const QString& folder) {
    QDir().mkpath(folder);
    const QString dir = folder + QLatin1Char('/');

    frmLoad& host = frmLoad::Get();
    host.BuildMenu();
    platform::ui::ctDropMenu* menu = host.mnuSystrayMenu();
    looks::grabWindow(menu).save(dir + QStringLiteral("tray_menu.png"));
    menu->setActiveAction(menu->actions().value(0));
    menu->grab().save(dir + QStringLiteral("tray_menu_show_hovered.png"));
    menu->hide();
    frmLoad::Unload();

    frmCallOut& callOut = frmCallOut::Get();
    callOut.SetCaption(QStringLiteral("Active"));
    callOut.SetMessage(
        QStringLiteral("To access options from the Sys Tray, please close the active form first."));
    looks::grabWindow(&callOut).save(dir + QStringLiteral("tray_callout.png"));
    frmCallOut::Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

const LookRegistrar registrar("tray", renderTray);

} // namespace
