/*
 * Runs a Python fake server as a child process and speaks to it through its pipes and a log file
 * in a temporary folder. The constructor starts the script and takes the port from its output;
 * waitForRequests then counts the lines that follow, while records parses the log afresh on each
 * call. The static helpers pick fields out of one parsed record and need no running process.
 */
#include "fakes/FakeServices.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

FakeServices::FakeServices(const Options& options)
    : FakeServices(QStringLiteral("fake_services.py"),
                   {QStringLiteral("--script"), options.script.join(QLatin1Char(',')),
                    QStringLiteral("--consumer-key"), options.consumerKey,
                    QStringLiteral("--consumer-secret"), options.consumerSecret,
                    QStringLiteral("--token-secret"), options.tokenSecret, QStringLiteral("--shared-secret"),
                    options.sharedSecret}) {}

FakeServices::FakeServices(const QString& scriptName, const QStringList& arguments)
    : process_(std::make_unique<QProcess>()) {
    const QStringList args =
        QStringList{QStringLiteral(ZEMBRA_FAKES_DIR "/") + scriptName, QStringLiteral("--log"),
                    dir_.filePath(QStringLiteral("requests.jsonl"))} +
        arguments;
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->start(QStringLiteral("/usr/bin/python3"), args);
    // When the start fails port_ stays 0, so started() answers false and a test can stop there.
    if (!process_->waitForStarted(30000)) {
        return;
    }
    QByteArray line;
    // The port line may come in pieces, so output is gathered until a newline is in it. A timeout
    // ends the loop too, and text that is no number gives port 0.
    while (!line.contains('\n') && process_->waitForReadyRead(30000)) {
        line += process_->readAllStandardOutput();
    }
    port_ = line.trimmed().toInt();
}

FakeServices::~FakeServices() {
    if (process_->state() != QProcess::NotRunning) {
        // Closing the input asks the script to end by itself; after ten seconds it is killed. The
        // second wait lets the child be gone before the temporary folder with its log is removed.
        process_->closeWriteChannel();
        if (!process_->waitForFinished(10000)) {
            process_->kill();
            process_->waitForFinished(10000);
        }
    }
}

QString FakeServices::base() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

bool FakeServices::waitForRequests(int count, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // The count runs over the object's whole life: asking for 2 after 3 have arrived returns
        // at once. Output is drained before the deadline is looked at, so lines already waiting
        // count even with a timeout of 0.
        requests_ += int(process_->readAllStandardOutput().count('\n'));
        if (requests_ >= count) {
            return true;
        }
        if (deadline.hasExpired() || !process_->waitForReadyRead(int(deadline.remainingTime()))) {
            return false;
        }
    }
}

QList<QJsonObject> FakeServices::records() const {
    QList<QJsonObject> out;
    QFile f(dir_.filePath(QStringLiteral("requests.jsonl")));
    if (!f.open(QIODevice::ReadOnly)) {
        return out;
    }
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (!line.trimmed().isEmpty()) {
            // A line that is not valid JSON still adds an empty object, so the list's size keeps
            // matching the lines written.
            out.append(QJsonDocument::fromJson(line).object());
        }
    }
    return out;
}

QByteArray FakeServices::partContent(const QJsonObject& part) {
    return QByteArray::fromBase64(part.value(QStringLiteral("content_b64")).toString().toLatin1());
}

QByteArray FakeServices::body(const QJsonObject& record) {
    return QByteArray::fromBase64(record.value(QStringLiteral("body_b64")).toString().toLatin1());
}

QString FakeServices::header(const QJsonObject& record, const QString& name) {
    QStringList values;
    for (const QJsonValue& h : record.value(QStringLiteral("headers")).toArray()) {
        const QJsonArray pair = h.toArray();
        if (pair.at(0).toString().compare(name, Qt::CaseInsensitive) == 0) {
            values.append(pair.at(1).toString());
        }
    }
    // A header sent twice gives both values with a newline between them; an absent one gives an
    // empty string.
    return values.join(QStringLiteral("\n"));
}

QList<QJsonObject> FakeServices::parts(const QJsonObject& record) {
    QList<QJsonObject> out;
    const QJsonArray list =
        record.value(QStringLiteral("multipart")).toObject().value(QStringLiteral("parts")).toArray();
    for (const QJsonValue& v : list) {
        out.append(v.toObject());
    }
    return out;
}
