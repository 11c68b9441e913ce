/*
 * Reads members out of a service's JSON reply as text, and turns text into a JSON string for use
 * in a request or script.
 */
#include "connectors/auth/JsonReply.h"

#include "platform/core/RuntimeError.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace connectors::JsonReply {

JSON::Dictionary object(const QString& text) {
    JSON::Dictionary result = JSON::asDictionary(JSON::ReadJson(text));
    if (!result) {
        throw platform::RuntimeError(platform::errors::TypeMismatch, QStringLiteral("Type mismatch"));
    }
    return result;
}

QString text(const JSON::Dictionary& object, const QString& name) {
    const QVariant* value = object ? object->find(name) : nullptr;
    if (value == nullptr) {
        return {};
    }
    switch (value->typeId()) {
    case QMetaType::QString:
        return value->toString();
    case QMetaType::Int:
        return QString::number(value->toInt());
    case QMetaType::Double:
        // Seventeen significant digits keep a double exact: 3600.0 gives "3600", while 0.1 gives
        // "0.10000000000000001".
        return QString::number(value->toDouble(), 'g', 17);
    default:
        return {};
    }
}

QString quoted(const QString& text) {
    // Wrapping the text in an array leaves the escaping to Qt. For the text x the array is ["x"],
    // five bytes, and the middle three are the quoted string.
    QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // "[...]" around the one string.
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace connectors::JsonReply
