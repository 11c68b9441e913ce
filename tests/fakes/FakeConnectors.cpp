/*
 * Steers the fake server through blocking GET requests and turns its record into readable
 * complaints, while the FakeServices member runs the script and keeps the record. Failed requests
 * become an empty object or 0, so callers notice them through their own checks.
 */
#include "fakes/FakeConnectors.h"

#include "platform/msxml/XMLHTTP.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <exception>

FakeConnectors::FakeConnectors(const Options& options)
    : fake_(QStringLiteral("fake_connectors.py"),
            {QStringLiteral("--dropbox-consumer-key"), options.dropboxConsumerKey,
             QStringLiteral("--dropbox-consumer-secret"), options.dropboxConsumerSecret,
             QStringLiteral("--flickr-api-key"), options.flickrApiKey, QStringLiteral("--flickr-secret"),
             options.flickrSecret}) {}

QJsonObject FakeConnectors::control(const QString& what) const {
    try {
        platform::msxml::XMLHTTP http;
        http.open(QStringLiteral("GET"), base() + QStringLiteral("/_control/") + what, false);
        http.send();
        // A reply that is not a JSON object also ends up as an empty object, whose members read as
        // empty strings.
        return QJsonDocument::fromJson(http.responseBody()).object();
    } catch (const std::exception&) {
        return {};
    }
}

void FakeConnectors::fault(const QString& route, const QString& kind, int count) const {
    // The route's slashes are percent-encoded, "/a/b" becoming "%2Fa%2Fb"; kind goes in as it is
    // and must not need encoding.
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

QStringList FakeConnectors::problems() const {
    QStringList out;
    // A request with two problems gives two lines, each led by its route.
    for (const QJsonObject& r : records()) {
        const QJsonArray list = r.value(QStringLiteral("problems")).toArray();
        for (const QJsonValue& p : list) {
            out.append(r.value(QStringLiteral("route")).toString() + QStringLiteral(": ") + p.toString());
        }
    }
    return out;
}
