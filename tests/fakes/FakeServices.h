#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// Starts tests/fakes/fake_services.py (or another fake of that folder that
// speaks the same way: the port on its first line of output, one line per
// request after its record is written, the end when its input closes) on
// 127.0.0.1 for the life of the object, and reads back the records it wrote
// about every request it received.
class FakeServices {
public:
    struct Options {
        QStringList script{QStringLiteral("200")}; // replies in order: status, "hang", "close"
        QString consumerKey;
        QString consumerSecret;
        QString tokenSecret;
        QString sharedSecret;
    };

    explicit FakeServices(const Options& options);
    // Another fake of tests/fakes by file name, with its own arguments; the
    // log file's option is added in front of them.
    FakeServices(const QString& scriptName, const QStringList& arguments);
    FakeServices() : FakeServices(Options{}) {}
    ~FakeServices();
    FakeServices(const FakeServices&) = delete;
    FakeServices& operator=(const FakeServices&) = delete;

    [[nodiscard]] bool started() const { return port_ > 0; }
    [[nodiscard]] int port() const { return port_; }
    // "http://127.0.0.1:PORT"
    [[nodiscard]] QString base() const;
    // Waits until count requests have arrived in all (each one's record is
    // written on arrival, before its reply); false when they do not come in time.
    [[nodiscard]] bool waitForRequests(int count, int timeoutMs = 30000);
    // One record per request, in the order they arrived.
    [[nodiscard]] QList<QJsonObject> records() const;

    // The exact bytes of a part's content, of a record's body.
    [[nodiscard]] static QByteArray partContent(const QJsonObject& part);
    [[nodiscard]] static QByteArray body(const QJsonObject& record);
    [[nodiscard]] static QString header(const QJsonObject& record, const QString& name);
    // The multipart parts of a record.
    [[nodiscard]] static QList<QJsonObject> parts(const QJsonObject& record);

private:
    QTemporaryDir dir_;
    std::unique_ptr<QProcess> process_;
    int port_ = 0;
    int requests_ = 0;
};
