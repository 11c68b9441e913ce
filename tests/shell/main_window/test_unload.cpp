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
};

} // namespace

// The window keeps no upload object (each hand-off releases its own): its
// unload only tells the server to close.
TEST_F(MainWindowUnload, TheUnloadTellsTheServerToClose) {
    LoggingServer server;
    const QString owner = ownerOfServerName();
    frmUploadTo::Load();
    frmUploadTo::Unload();
    ASSERT_TRUE(server.waitFor(QStringLiteral("Close")));
    server.mark(owner);
    EXPECT_EQ(server.after(QStringLiteral("ready")),
              (QStringList{QStringLiteral("Close"), QStringLiteral("Other Ping /ZembraCom")}));
}

TEST_F(MainWindowUnload, ACloseByTheSystemUnloadsTheSameWayAndTheProgramGoesOn) {
    LoggingServer server;
    const QString owner = ownerOfServerName();
    frmUploadTo& window = frmUploadTo::Load();
    window.show();
    window.close();
    ASSERT_TRUE(server.waitFor(QStringLiteral("Close")));
    server.mark(owner);
    EXPECT_EQ(server.after(QStringLiteral("ready")),
              (QStringList{QStringLiteral("Close"), QStringLiteral("Other Ping /ZembraCom")}));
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
