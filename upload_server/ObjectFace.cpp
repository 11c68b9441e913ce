#include "upload_server/ObjectFace.h"

#include "platform/com/ClassRegistry.h"
#include "timer/clsTicklet.h"
#include "upload_server/JobArguments.h"
#include "upload_server/ObjectHost.h"
#include "upload_server/ObjectWork.h"
#include "upload_server/clsDropbox.h"
#include "upload_server/clsFacebook.h"
#include "upload_server/clsFlickr.h"
#include "upload_server/clsGoogle.h"
#include "upload_server/clsSkydrive.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QStringList>

namespace {

const QString& propertiesInterface() {
    static const QString n = QStringLiteral("org.freedesktop.DBus.Properties");
    return n;
}

// The text a value carries, in characters; what cannot be text counts nothing.
qsizetype textOf(const QVariant& value) {
    const QVariant v = JobArguments::plainValue(value);
    if (v.metaType() == QMetaType::fromType<QString>()) {
        return v.toString().size();
    }
    return 0;
}

// Adds up the top-level texts only. A list among the values counts as nothing, which is why
// callClassFunction() measures the contents of its own list again.
qsizetype textOf(const QVariantList& values) {
    qsizetype n = 0;
    for (const QVariant& v : values) {
        n += textOf(v);
    }
    return n;
}

void reply(const QDBusConnection& connection, const QDBusMessage& message, const QVariantList& values = {}) {
    connection.send(message.createReply(values));
}

void refuse(const QDBusConnection& connection, const QDBusMessage& message, QDBusError::ErrorType type,
            const QString& text) {
    connection.send(message.createErrorReply(type, text));
}

// The system gave no thread to run the work on: as when no object can be made.
void refuseNoThread(const QDBusConnection& connection, const QDBusMessage& message) {
    connection.send(
        message.createErrorReply(QStringLiteral("com.korvanti.ZembraCom.Error.CannotCreateObject"),
                                 QStringLiteral("The object's thread could not be started")));
}

// Answers work the server did not take; false when it was taken.
bool refused(const QDBusConnection& connection, const QDBusMessage& message, ObjectWork::Refusal why) {
    switch (why) {
    case ObjectWork::Refusal::None:
        return false;
    case ObjectWork::Refusal::TooMuchText:
        refuse(connection, message, QDBusError::LimitsExceeded, QStringLiteral("Too much work is waiting"));
        return true;
    case ObjectWork::Refusal::NoThread:
        break;
    }
    refuseNoThread(connection, message);
    return true;
}

// Wraps a typed call into the uniform form stored in UploadMember, and turns its bool or text
// result into a QVariant. The cast to T is unchecked: the member must be used only with an object
// of the class whose ProgID selected it.
template <class T, class F>
ObjectFace::UploadMember member(QString name, QString signature, QString names, QString result, F f) {
    return {std::move(name), std::move(signature), std::move(names), std::move(result),
            [f](ServiceObject& o, const QVariantList& a) { return QVariant(f(static_cast<T&>(o), a)); }};
}

// Neither this helper nor the next checks the index or the type. The exact signature match in
// handleMessage() guarantees both before an upload member is called.
QString s(const QVariantList& a, int i) {
    return a[i].toString();
}
int n(const QVariantList& a, int i) {
    return a[i].toInt();
}

} // namespace

ObjectFace::ObjectFace(ObjectWork* server, QString path, QString owner, UploadMember upload)
    : server_(server), path_(std::move(path)), owner_(std::move(owner)), upload_(std::move(upload)) {}

// Signature, argument names and the indices in the lambda describe the same list and must change
// together. For "sssiss" the number is argument 3, so the lambda reads it with n(a, 3) and the
// others with s().
ObjectFace::UploadMember ObjectFace::uploadMemberOf(const QString& progId) {
    if (progId == u"ZembraCom.clsDropbox") {
        return member<clsDropbox>(QStringLiteral("UploadToDropBox"), QStringLiteral("sssis"),
                                  QStringLiteral("strAccessToken strAccessTokenSecret strFilesToUpload "
                                                 "lngSize sFolderName"),
                                  QStringLiteral("b"), [](clsDropbox& o, const QVariantList& a) {
                                      return o.UploadToDropBox(s(a, 0), s(a, 1), s(a, 2), n(a, 3), s(a, 4));
                                  });
    }
    if (progId == u"ZembraCom.clsGoogle") {
        return member<clsGoogle>(QStringLiteral("UploadToGoogle"), QStringLiteral("ssis"),
                                 QStringLiteral("strAccessToken strFilesToUpload lngSize sFolderID"),
                                 QStringLiteral("s"), [](clsGoogle& o, const QVariantList& a) {
                                     return o.UploadToGoogle(s(a, 0), s(a, 1), n(a, 2), s(a, 3));
                                 });
    }
    if (progId == u"ZembraCom.clsSkydrive") {
        return member<clsSkydrive>(QStringLiteral("UploadToSkydrive"), QStringLiteral("ssis"),
                                   QStringLiteral("strAccessToken strFilesToUpload lngSize sUploadTo"),
                                   QStringLiteral("b"), [](clsSkydrive& o, const QVariantList& a) {
                                       return o.UploadToSkydrive(s(a, 0), s(a, 1), n(a, 2), s(a, 3));
                                   });
    }
    if (progId == u"ZembraCom.clsFacebook") {
        return member<clsFacebook>(
            QStringLiteral("UploadToFacebook"), QStringLiteral("sssiss"),
            QStringLiteral("strAccessToken strFilesToUpload strDescription lngSize sPrivacy sUploadTo"),
            QStringLiteral("b"), [](clsFacebook& o, const QVariantList& a) {
                return o.UploadToFacebook(s(a, 0), s(a, 1), s(a, 2), n(a, 3), s(a, 4), s(a, 5));
            });
    }
    if (progId == u"ZembraCom.clsFlickr") {
        return member<clsFlickr>(
            QStringLiteral("UploadToFlickr"), QStringLiteral("sssssi"),
            QStringLiteral("strAuthToken strFilesToUpload strDescription strTag strTitle lngSize"),
            QStringLiteral("b"), [](clsFlickr& o, const QVariantList& a) {
                return o.UploadToFlickr(s(a, 0), s(a, 1), s(a, 2), s(a, 3), s(a, 4), n(a, 5));
            });
    }
    // The empty name is what makes isService() false, which leaves such an object with Release()
    // alone.
    return {};
}

// Builds the XML from the same UploadMember that handleMessage() matches calls against, so the
// description and the accepted signature cannot drift apart.
QString ObjectFace::introspect(const QString&) const {
    if (!isService()) {
        return QStringLiteral("  <interface name=\"%1\">\n    <method name=\"Release\"/>\n  </interface>\n")
            .arg(QString::fromUtf16(ObjectInterface));
    }
    const QStringList names = upload_.argumentNames.split(QLatin1Char(' '));
    QString args;
    // Pairs one name with one signature character. This holds only while each argument has a
    // single-letter type such as s or i; a type like "as" would need real signature parsing.
    for (qsizetype i = 0; i < names.size() && i < upload_.signature.size(); ++i) {
        args += QStringLiteral("      <arg name=\"%1\" type=\"%2\" direction=\"in\"/>\n")
                    .arg(names[i], upload_.signature.at(i));
    }
    args += QStringLiteral("      <arg type=\"%1\" direction=\"out\"/>\n").arg(upload_.resultSignature);
    // The three texts go in through a single arg() call, which replaces all places in one pass, so
    // a percent sign inside an inserted text is not taken for another place.
    return QStringLiteral("  <interface name=\"%1\">\n"
                          "    <property name=\"strAuthURL\" type=\"s\" access=\"readwrite\"/>\n"
                          "    <method name=\"CallClassFunction\">\n"
                          "      <arg name=\"strFunction\" type=\"s\" direction=\"in\"/>\n"
                          "      <arg name=\"args\" type=\"av\" direction=\"in\"/>\n"
                          "    </method>\n"
                          "    <method name=\"%2\">\n%3    </method>\n"
                          "    <method name=\"Release\"/>\n"
                          "    <signal name=\"StatusChange\">\n"
                          "      <arg name=\"message\" type=\"s\"/>\n"
                          "    </signal>\n"
                          "  </interface>\n")
        .arg(QString::fromUtf16(UploadInterface), upload_.name, args);
}

bool ObjectFace::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    if (message.type() != QDBusMessage::MethodCallMessage) {
        return true;
    }
    const QString iface = message.interface();
    const QString name = message.member();
    if (name == u"Introspect" && (iface.isEmpty() || iface == u"org.freedesktop.DBus.Introspectable")) {
        return false; // answered from introspect()
    }
    if (message.service() != owner_) {
        refuse(connection, message, QDBusError::AccessDenied,
               QStringLiteral("Only the client that created the object may use it"));
        return true;
    }
    if (textOf(message.arguments()) > MaxCallText) {
        refuse(connection, message, QDBusError::LimitsExceeded,
               QStringLiteral("The call carries too much text"));
        return true;
    }
    const bool ours =
        iface.isEmpty() || iface == QString::fromUtf16(isService() ? UploadInterface : ObjectInterface);
    if (ours && name == u"Release" && message.signature().isEmpty()) {
        // Answered first: the server forgets this face within the call.
        reply(connection, message);
        server_->releaseObject(path_);
        return true;
    }
    if (isService() && iface == propertiesInterface()) {
        properties(message, connection);
        return true;
    }
    if (isService() && ours && name == u"CallClassFunction" && message.signature() == u"sav") {
        callClassFunction(message, connection);
        return true;
    }
    if (isService() && ours && name == upload_.name && message.signature() == upload_.signature) {
        callUpload(message, connection);
        return true;
    }
    refuse(connection, message, QDBusError::UnknownMethod,
           QStringLiteral("No method %1 with the signature \"%2\"").arg(name, message.signature()));
    return true;
}

void ObjectFace::callClassFunction(const QDBusMessage& message, const QDBusConnection& connection) {
    const QString strFunction = message.arguments().at(0).toString();
    const QVariant listValue = message.arguments().at(1);
    QVariantList args;
    if (listValue.metaType() == QMetaType::fromType<QDBusArgument>()) {
        qvariant_cast<QDBusArgument>(listValue) >> args;
    } else {
        args = listValue.toList();
    }
    if (args.size() > MaxArguments) {
        refuse(connection, message, QDBusError::InvalidArgs, QStringLiteral("Too many arguments"));
        return;
    }
    if (strFunction.size() + textOf(args) > MaxCallText) {
        refuse(connection, message, QDBusError::LimitsExceeded,
               QStringLiteral("The call carries too much text"));
        return;
    }
    // The timer must be creatable, or the caller hears of it and nothing is queued.
    if (!platform::com::isClassRegistered(QString::fromUtf16(Ticklet::ProgId))) {
        connection.send(
            message.createErrorReply(QStringLiteral("com.korvanti.ZembraCom.Error.CannotCreateObject"),
                                     QStringLiteral("ActiveX component can't create object")));
        return;
    }
    // The values as they are now, free of D-Bus wrappers. A value no job
    // can convert (an array, a structure) is kept as an empty list, which
    // ends the tick as such a value does, without keeping its bytes.
    QVariantList copy;
    copy.reserve(args.size());
    for (const QVariant& a : args) {
        QVariant v = JobArguments::plainValue(a);
        if (v.metaType() == QMetaType::fromType<QDBusArgument>()) {
            v = QVariantList();
        }
        copy.append(std::move(v));
    }
    const qsizetype text = strFunction.size() + textOf(copy);
    const ObjectWork::Refusal refusal = server_->post(
        path_, [strFunction, copy = std::move(copy)](ObjectHost& h) { h.queueJob(strFunction, copy); }, {},
        text);
    if (!refused(connection, message, refusal)) {
        reply(connection, message);
    }
}

// Answers from strAuthURL_, which the face alone holds, so the object's own thread is not
// involved. Signatures are checked here because handleMessage() forwards whatever names the
// properties interface.
void ObjectFace::properties(const QDBusMessage& message, const QDBusConnection& connection) {
    const QVariantList a = message.arguments();
    const QString sig = message.signature();
    // Read before any signature check, so an empty argument list must be allowed for. An empty
    // interface name is accepted as meaning the upload interface.
    const QString iface = a.isEmpty() ? QString() : a.at(0).toString();
    if (!iface.isEmpty() && iface != QString::fromUtf16(UploadInterface)) {
        refuse(connection, message, QDBusError::UnknownInterface, QStringLiteral("No such interface"));
        return;
    }
    const QString name = message.member();
    if (name == u"GetAll" && sig == u"s") {
        reply(connection, message, {QVariantMap{{QStringLiteral("strAuthURL"), strAuthURL_}}});
        return;
    }
    // Name and signature are tested together before a.at(1) and a.at(2) are read: Get brings two
    // arguments and Set three.
    if ((name == u"Get" && sig == u"ss") || (name == u"Set" && sig == u"ssv")) {
        if (a.at(1).toString() != u"strAuthURL") {
            refuse(connection, message, QDBusError::UnknownProperty, QStringLiteral("No such property"));
            return;
        }
        if (name == u"Get") {
            // The QDBusVariant wrapper gives the reply the type v that Get promises; a bare string
            // would go out as s.
            reply(connection, message, {QVariant::fromValue(QDBusVariant(strAuthURL_))});
            return;
        }
        const QVariant value = JobArguments::plainValue(a.at(2));
        // A number or a bool is refused instead of being converted, and the old value stays in
        // place.
        if (value.metaType() != QMetaType::fromType<QString>()) {
            refuse(connection, message, QDBusError::InvalidArgs, QStringLiteral("strAuthURL is a text"));
            return;
        }
        strAuthURL_ = value.toString();
        reply(connection, message);
        return;
    }
    refuse(connection, message, QDBusError::UnknownMethod, QStringLiteral("No such method"));
}

void ObjectFace::callUpload(const QDBusMessage& message, const QDBusConnection& connection) {
    const QVariantList args = message.arguments();
    auto call = upload_.call;
    const QString connectionName = connection.name();
    const ObjectWork::Refusal refusal = server_->post(
        path_,
        [call, args, message, connectionName](ObjectHost& h) {
            h.callDirect([&](ServiceObject& o) { return call(o, args); }, message, connectionName);
        },
        [message, connectionName] { refuseNoThread(QDBusConnection(connectionName), message); },
        textOf(args));
    (void)refused(connection, message, refusal);
}
