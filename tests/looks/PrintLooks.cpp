// The print chooser and both panels of the print order window.
#include "Looks.h"
#include "connectors/print/frmLifePics.h"
#include "shell/print/frmPrinter.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

void renderPrintWindows(const QString& folder) {
    QDir().mkpath(folder);
    const QString dir = folder + QLatin1Char('/');
    looks::grabWindow(&frmPrinter::Get()).save(dir + QStringLiteral("print_chooser.png"));
    // A deletion posted here waits for the flush at the end, which serves both windows.
    frmPrinter::Unload();

    auto& order = connectors::frmLifePics::Get();
    // Made-up entries, so that the login panel is pictured with its fields filled in.
    order.txtEmailAddress()->setText(QStringLiteral("user@example.com"));
    order.txtPassword()->setText(QStringLiteral("secret"));
    looks::grabWindow(&order).save(dir + QStringLiteral("print_order_login.png"));
    // Switches the same window to its other panel, so the login picture has to be saved before
    // this.
    order.ShowProgress(true);
    order.lblStatus()->setText(QStringLiteral("Zembraing File 2 of 5 ..."));
    looks::grabWindow(&order).save(dir + QStringLiteral("print_order_progress.png"));
    connectors::frmLifePics::Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

const LookRegistrar registrar("print", renderPrintWindows);

} // namespace
