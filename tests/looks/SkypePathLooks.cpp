// The Skype-path window, as the Skype destination shows it when Skype is not
// found.
#include "Looks.h"
#include "connectors/clients/frmSkypePath.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>

namespace {

void renderSkypePath(const QString& folder) {
    QDir().mkpath(folder);
    connectors::frmSkypePath& window = connectors::frmSkypePath::Get();
    looks::grabWindow(&window).save(folder + QStringLiteral("/dialog_skype_path.png"));
    connectors::frmSkypePath::Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

const LookRegistrar registrar("skype_path", renderSkypePath);

} // namespace
