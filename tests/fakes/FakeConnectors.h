#pragma once

#include "fakes/FakeServices.h"

#include <QJsonObject>
#include <QList>
#include <QString>

// Starts tests/fakes/fake_connectors.py (stateful Dropbox and Flickr) on
// 127.0.0.1 for the life of the object, drives it through its control
// requests and reads back the record it wrote about every request.
class FakeConnectors {
public:
    struct Options {
        QString dropboxConsumerKey;
        QString dropboxConsumerSecret;
        QString flickrApiKey;
        QString flickrSecret;
    };

    explicit FakeConnectors(const Options& options);

    [[nodiscard]] bool started() const { return fake_.started(); }
    // "http://127.0.0.1:PORT"
    [[nodiscard]] QString base() const { return fake_.base(); }

    // A control request ("fault?route=...&kind=...", "revoke?service=...",
    // "seed?service=...", "state", "option?..."); its JSON reply.
    QJsonObject control(const QString& what) const;
    // Makes the next count requests of the route fail in the given way.
    void fault(const QString& route, const QString& kind, int count = 1) const;

    // What a browser does with an address: a GET; the reply's status (0 when
    // the request failed).
    [[nodiscard]] int browse(const QString& address) const;

    // Waits until count requests (control requests aside) have arrived in
    // all; false when they do not come in time.
    [[nodiscard]] bool waitForRequests(int count, int timeoutMs = 30000) {
        return fake_.waitForRequests(count, timeoutMs);
    }

    // One record per request (control requests aside), in arrival order.
    [[nodiscard]] QList<QJsonObject> records() const { return fake_.records(); }
    // The records that any check found fault with, as readable lines.
    [[nodiscard]] QStringList problems() const;

private:
    FakeServices fake_;
};
