#pragma once

// A session bus of this test process's own (a dbus-daemon it starts), so that
// tests running in parallel never share the upload server's name. Needs
// Qt6::DBus; the bus address is put into the environment, where QtDBus and
// every program the test starts find it.
#include "platform/com/LocalServer.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QProcess>
#include <QSignalSpy>
#include <memory>

class PrivateSessionBus {
public:
    // True once the daemon runs and this process is connected to it. A bus
    // started with asSession false is only started: programs and connections
    // reach it through address().
    bool start(bool asSession = true) {
        daemon_ = std::make_unique<QProcess>();
        daemon_->start(
            QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!daemon_->waitForStarted() || !daemon_->waitForReadyRead(10000)) {
            return false;
        }
        address_ = QString::fromUtf8(daemon_->readLine().trimmed());
        if (!asSession) {
            return !address_.isEmpty();
        }
        qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
        return QDBusConnection::sessionBus().isConnected();
    }

    [[nodiscard]] const QString& address() const { return address_; }

    // Ends the daemon: every connection to it goes.
    void stop() {
        if (daemon_) {
            daemon_->kill();
            daemon_->waitForFinished();
            daemon_.reset();
        }
    }

    ~PrivateSessionBus() { stop(); }

    // Waits until the upload server has given up its name (it ends once its
    // last object is released and no job of it runs).
    static bool waitForServerExit(int timeoutMs) {
        QDBusServiceWatcher watcher(QStringLiteral("com.korvanti.ZembraCom"), QDBusConnection::sessionBus(),
                                    QDBusServiceWatcher::WatchForUnregistration);
        QSignalSpy spy(&watcher, &QDBusServiceWatcher::serviceUnregistered);
        return !platform::com::localServerRunning() || spy.wait(timeoutMs);
    }

private:
    std::unique_ptr<QProcess> daemon_;
    QString address_;
};
