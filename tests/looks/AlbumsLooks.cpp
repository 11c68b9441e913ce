// The destination chooser for each service, with a list and empty. The
// lists come from sync folders made here; Facebook, which lists only through
// the service, is pointed at a closed local port and gets its albums added
// after the load; the report of its failed listing is answered OK. Nothing
// leaves this computer.
#include "Looks.h"
#include "foundation/ProgramState.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WorkArea.h"
#include "shell/albums/frmAlbums.h"
#include "shell/unicode/ctlUnicodeCombo.h"
#include "shell/unicode/ctlUnicodeTextBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>

namespace {

void renderAlbums(const QString& folder) {
    QDir().mkpath(folder);
    QTemporaryDir tmp;
    const QString home = tmp.path();
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.toUtf8());
    QDir().mkpath(home + QStringLiteral("/Korvanti/Zembra/Data"));
    QFile ini(home + QStringLiteral("/Korvanti/Zembra/Data/Services.ini"));
    if (ini.open(QIODevice::WriteOnly)) {
        ini.write("[Facebook]\nGraphBase=http://127.0.0.1:9\nRestBase=http://127.0.0.1:9\n"
                  "WwwBase=http://127.0.0.1:9\n");
        ini.close();
    }
    const ProgramStateRecord before = ProgramState;
    ProgramState.strResourcesPath = QStringLiteral(ZEMBRA_SOURCE_DIR "/install/Resources/");
    ProgramState.blnInternetOK = false;

    const QString full = home + QStringLiteral("/full/");
    for (const QString& name :
         {QStringLiteral("Trips"), QStringLiteral("Family 2013"),
          QString::fromUtf8("\xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe"), QStringLiteral("Garden & House")}) {
        QDir().mkpath(full + name);
    }
    const QString empty = home + QStringLiteral("/empty/");
    QDir().mkpath(empty);
    platform::ui::MessageBoxPresenter boxes =
        platform::ui::setMessageBoxPresenter([](const platform::ui::MessageBoxRequest&) { return 1; });

    const struct {
        AlbumsService service;
        const char* name;
    } services[] = {{AlbumsService::Facebook, "facebook"},
                    {AlbumsService::Dropbox, "dropbox"},
                    {AlbumsService::SkyDrive, "skydrive"},
                    {AlbumsService::GoogleDrive, "google"}};
    for (const auto& s : services) {
        for (const bool withList : {true, false}) {
            const QString sync = withList ? full : empty;
            ProgramState.strDropboxFolder = sync;
            ProgramState.strSkyDriveFolder = sync;
            ProgramState.strGoogleDriveFolder = sync;
            frmAlbums& chooser = frmAlbums::Get();
            chooser.setLoadAs(s.service);
            chooser.show();
            if (s.service == AlbumsService::Facebook && withList) {
                for (const QString& album : {QStringLiteral("Holidays"), QStringLiteral("Mobile Uploads")}) {
                    const std::int32_t i = chooser.uccboAlbum()->AddItem(album);
                    chooser.uccboAlbum()->setListCargo(i, QStringLiteral("1"));
                }
                chooser.uccboAlbum()->Sort();
                chooser.uccboAlbum()->setListIndex(0);
            }
            looks::waitForPaint(chooser.uccboAlbum()->WebBrowser1());
            looks::waitForPaint(chooser.uctxtAlbum()->WBTextBox());
            looks::grabWindow(&chooser).save(
                folder +
                QStringLiteral("/albums_%1_%2.png")
                    .arg(QLatin1String(s.name), withList ? QStringLiteral("list") : QStringLiteral("empty")));
            chooser.reject();
            frmAlbums::Unload();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    (void)platform::ui::setMessageBoxPresenter(std::move(boxes));
    ProgramState = before;
    if (oldData.isNull()) {
        qunsetenv("XDG_DATA_HOME");
    } else {
        qputenv("XDG_DATA_HOME", oldData);
    }
}

const LookRegistrar registrar("albums", renderAlbums);

} // namespace
