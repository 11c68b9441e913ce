#pragma once

// The stand-in upload server (upload_server_logger) run by a test on its
// session bus: every call it receives is one line of its output.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

class LoggingServer {
public:
    LoggingServer() {
        process_.setProgram(QStringLiteral(UPLOAD_SERVER_LOGGER));
        process_.start();
        EXPECT_TRUE(waitFor(QStringLiteral("ready")));
    }
    ~LoggingServer() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    // Waits, with a limit, until the server has printed this line (at least
    // `times` times in all).
    bool waitFor(const QString& line, qsizetype times = 1) {
        while (lines_.count(line) < times) {
            if (!process_.waitForReadyRead(10000)) {
                return false;
            }
            buffer_ += process_.readAllStandardOutput();
            qsizetype end = 0;
            while ((end = buffer_.indexOf('\n')) >= 0) {
                lines_.append(QString::fromUtf8(buffer_.left(end)));
                buffer_.remove(0, end + 1);
            }
        }
        return true;
    }

    // Every later CreateObject is refused as by a server without the class.
    void refuse() {
        process_.write("refuse\n");
        EXPECT_TRUE(waitFor(QStringLiteral("refusing")));
    }

    // The jobs received so far, each as the JSON object of its line.
    [[nodiscard]] QList<QJsonObject> jobs() const {
        QList<QJsonObject> out;
        const QString prefix = QStringLiteral("CallClassFunction ");
        for (const QString& line : lines_) {
            if (line.startsWith(prefix)) {
                out.append(QJsonDocument::fromJson(line.mid(prefix.size()).toUtf8()).object());
            }
        }
        return out;
    }
    [[nodiscard]] const QStringList& lines() const { return lines_; }

    void drop() {
        process_.write("drop\n");
        EXPECT_TRUE(waitFor(QStringLiteral("dropped")));
    }

    // Calls the server by its own connection's name, past the well-known one:
    // everything the test process sent it before has arrived once this has.
    void mark(const QString& uniqueName) {
        const QString pinged = QStringLiteral("Other Ping /ZembraCom");
        const qsizetype before = lines_.count(pinged);
        QDBusMessage ping = QDBusMessage::createMethodCall(uniqueName, QStringLiteral("/ZembraCom"),
                                                           QString(), QStringLiteral("Ping"));
        QDBusConnection::sessionBus().call(ping, QDBus::Block, 5000);
        EXPECT_TRUE(waitFor(pinged, before + 1));
    }

    // The calls logged after the last such line.
    [[nodiscard]] QStringList after(const QString& line) const {
        return lines_.mid(lines_.lastIndexOf(line) + 1);
    }

private:
    QProcess process_;
    QByteArray buffer_;
    QStringList lines_;
};
