// The unload's traffic on the bus, seen by a stand-in upload server that logs
// every call it receives.
#include "LoggingServer.h"
#include "MainWindowFixture.h"
#include "platform/com/LocalServer.h"
#include "support/PrivateSessionBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>

namespace {

// Runs the unload tests against one private session bus for the whole suite: the static inside
// bus() is built on first use and stays until the process ends. Each test starts its own
// LoggingServer and compares the lines logged after a chosen point.
class MainWindowUnload : public MainWindowTest {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(bus().start()); }
    static PrivateSessionBus& bus() {
        static PrivateSessionBus b;
        return b;
    }
    void SetUp() override {
        MainWindowTest::SetUp();
        // Nothing here may start a real server.
        platform::com::setLocalServerExecutable(QStringLiteral("/nonexistent/zembracom"));
    }

    // Returns the unique connection name behind the server's public name. Ask while the server
    // still owns the public name: the mark is sent to this name and must arrive even after a drop.
    static QString ownerOfServerName() {
        return QDBusConnection::sessionBus().interface()->serviceOwner(
            QStringLiteral("com.korvanti.ZembraCom"));
    }

    // Creates an object of the server and keeps it in the list; its path.
    static QString keep(frmUploadTo::UploadList& list, const QString& progId) {
        list.push_back(platform::com::CreateRemoteObject(progId));
        return list.back()->path();
    }
};

} // namespace

TEST_F(MainWindowUnload, ReleasesEveryObjectInTheServicesOrderThenClosesTheServer) {
    LoggingServer server;
    const QString owner = ownerOfServerName();
    frmUploadTo& window = frmUploadTo::Load();
    // Created in another order than they are released.
    const QString dropbox1 = keep(window.arrDropboxServers, QStringLiteral("ZembraCom.clsDropbox"));
    const QString google = keep(window.arrGoogleServers, QStringLiteral("ZembraCom.clsGoogle"));
    const QString flickr1 = keep(window.arrFlickrServers, QStringLiteral("ZembraCom.clsFlickr"));
    const QString skydrive = keep(window.arrSkydriveServers, QStringLiteral("ZembraCom.clsSkydrive"));
    const QString facebook = keep(window.arrFacebookServers, QStringLiteral("ZembraCom.clsFacebook"));
    const QString flickr2 = keep(window.arrFlickrServers, QStringLiteral("ZembraCom.clsFlickr"));
    const QString dropbox2 = keep(window.arrDropboxServers, QStringLiteral("ZembraCom.clsDropbox"));
    ASSERT_TRUE(server.waitFor(QStringLiteral("CreateObject ZembraCom.clsDropbox")));

    frmUploadTo::Unload();
    ASSERT_TRUE(server.waitFor(QStringLiteral("Close")));
    // The mark shows up as the Ping line and gives the log a definite end, so a stray call logged
    // between Close and the Ping would break the comparison.
    server.mark(owner);
    const QStringList expected{
        QStringLiteral("Release ") + flickr1,    QStringLiteral("Release ") + flickr2,
        QStringLiteral("Release ") + facebook,   QStringLiteral("Release ") + google,
        QStringLiteral("Release ") + skydrive,   QStringLiteral("Release ") + dropbox1,
        QStringLiteral("Release ") + dropbox2,   QStringLiteral("Close"),
        QStringLiteral("Other Ping /ZembraCom"),
    };
    // This creation is logged twice, first and last. The expected list holds no creations, so it
    // has to start after the second one.
    EXPECT_EQ(server.after(QStringLiteral("CreateObject ZembraCom.clsDropbox")), expected);
}

TEST_F(MainWindowUnload, ACloseByTheSystemUnloadsTheSameWayAndTheProgramGoesOn) {
    LoggingServer server;
    const QString owner = ownerOfServerName();
    frmUploadTo& window = frmUploadTo::Load();
    window.show();
    const QString google = keep(window.arrGoogleServers, QStringLiteral("ZembraCom.clsGoogle"));
    ASSERT_TRUE(server.waitFor(QStringLiteral("CreateObject ZembraCom.clsGoogle")));
    window.close();
    ASSERT_TRUE(server.waitFor(QStringLiteral("Close")));
    server.mark(owner);
    EXPECT_EQ(server.after(QStringLiteral("CreateObject ZembraCom.clsGoogle")),
              (QStringList{QStringLiteral("Release ") + google, QStringLiteral("Close"),
                           QStringLiteral("Other Ping /ZembraCom")}));
    EXPECT_TRUE(ends.isEmpty());
    EXPECT_FALSE(frmUploadTo::IsLoaded());
}

TEST_F(MainWindowUnload, WithNoServerRunningNothingIsSent) {
    LoggingServer server;
    const QString owner = ownerOfServerName();
    frmUploadTo::Load();
    // The server gives up its public name but stays on the bus, so it can still log whatever
    // reaches its unique name. Unload must find no server and send neither Release nor Close,
    // leaving the Ping alone after "dropped".
    server.drop();
    ASSERT_FALSE(platform::com::localServerRunning());
    frmUploadTo::Unload();
    server.mark(owner);
    EXPECT_EQ(server.after(QStringLiteral("dropped")), QStringList{QStringLiteral("Other Ping /ZembraCom")});
}
