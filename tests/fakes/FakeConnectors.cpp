#include "fakes/FakeConnectors.h"

#include "platform/msxml/XMLHTTP.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <exception>

FakeConnectors::FakeConnectors(const Options& options) : process_(std::make_unique<QProcess>()) {
    const QStringList args{QStringLiteral(ZEMBRA_FAKES_DIR "/fake_connectors.py"),
                           QStringLiteral("--log"),
                           dir_.filePath(QStringLiteral("requests.jsonl")),
                           QStringLiteral("--dropbox-consumer-key"),
                           options.dropboxConsumerKey,
                           QStringLiteral("--dropbox-consumer-secret"),
                           options.dropboxConsumerSecret,
                           QStringLiteral("--flickr-api-key"),
                           options.flickrApiKey,
                           QStringLiteral("--flickr-secret"),
                           options.flickrSecret};
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->start(QStringLiteral("/usr/bin/python3"), args);
    if (!process_->waitForStarted(30000)) {
        return;
    }
    QByteArray line;
    while (!line.contains('\n') && process_->waitForReadyRead(30000)) {
        line += process_->readAllStandardOutput();
    }
    port_ = line.trimmed().toInt();
}

FakeConnectors::~FakeConnectors() {
    if (process_->state() != QProcess::NotRunning) {
        process_->closeWriteChannel();
        if (!process_->waitForFinished(10000)) {
            process_->kill();
            process_->waitForFinished(10000);
        }
    }
}

QString FakeConnectors::base() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

QJsonObject FakeConnectors::control(const QString& what) const {
    try {
        platform::msxml::XMLHTTP http;
        http.open(QStringLiteral("GET"), base() + QStringLiteral("/_control/") + what, false);
        http.send();
        return QJsonDocument::fromJson(http.responseBody()).object();
    } catch (const std::exception&) {
        return {};
    }
}

void FakeConnectors::fault(const QString& route, const QString& kind, int count) const {
    control(QStringLiteral("fault?route=") + QString::fromLatin1(QUrl::toPercentEncoding(route)) +
            QStringLiteral("&kind=") + kind + QStringLiteral("&count=") + QString::number(count));
}

int FakeConnectors::browse(const QString& address) const {
    try {
        platform::msxml::XMLHTTP http;
        http.open(QStringLiteral("GET"), address, false);
        http.send();
        return http.status();
    } catch (const std::exception&) {
        return 0;
    }
}

QList<QJsonObject> FakeConnectors::records() const {
    QList<QJsonObject> out;
    QFile f(dir_.filePath(QStringLiteral("requests.jsonl")));
    if (!f.open(QIODevice::ReadOnly)) {
        return out;
    }
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (!line.trimmed().isEmpty()) {
            out.append(QJsonDocument::fromJson(line).object());
        }
    }
    return out;
}

QStringList FakeConnectors::problems() const {
    QStringList out;
    for (const QJsonObject& r : records()) {
        const QJsonArray list = r.value(QStringLiteral("problems")).toArray();
        for (const QJsonValue& p : list) {
            out.append(r.value(QStringLiteral("route")).toString() + QStringLiteral(": ") + p.toString());
        }
    }
    return out;
}
