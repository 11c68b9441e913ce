#pragma once

#include <QDBusVirtualObject>
#include <QString>
#include <QVariantList>
#include <functional>

class ServiceObject;
class ObjectWork;
class QDBusConnection;
class QDBusMessage;

// The D-Bus face of one server object, on the server's main thread, so that a
// call never waits for the object's thread: it hands each call over to the
// server (its ObjectWork), which runs it on the object, and answers at once
// (a direct upload call is answered when the upload returns).
//
// Every message to the object passes here first: only the client that
// created the object may call it, read or set its property or release it
// (introspection stays open), and a call carrying more text than any job
// needs is refused before anything of it is kept. A service object offers
// the job hand-off (CallClassFunction), its upload function, the property
// strAuthURL and the signal StatusChange (declared, never raised); every
// object answers Release().
class ObjectFace final : public QDBusVirtualObject {
    Q_OBJECT
public:
    static constexpr char16_t UploadInterface[] = u"com.korvanti.ZembraCom.Upload";
    static constexpr char16_t ObjectInterface[] = u"com.korvanti.ZembraCom.Object";
    // More arguments than any job takes, by far; longer lists are refused.
    static constexpr qsizetype MaxArguments = 64;
    // The text one call may carry, in characters: a job of the main program
    // (100 full paths and their descriptions) needs a small part of it.
    static constexpr qsizetype MaxCallText = 8 * 1024 * 1024;

    // The upload function of a service class as the bus offers it.
    struct UploadMember {
        QString name;
        QString signature;     // the D-Bus signature of its arguments
        QString argumentNames; // blank-separated, in order
        QString resultSignature;
        std::function<QVariant(ServiceObject&, const QVariantList&)> call;
    };

    // `upload` is empty for an object published without a job interface.
    ObjectFace(ObjectWork* server, QString path, QString owner, UploadMember upload);

    [[nodiscard]] QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

    // The upload member of a service class's ProgID; an empty member for any
    // other ProgID.
    [[nodiscard]] static UploadMember uploadMemberOf(const QString& progId);

private:
    [[nodiscard]] bool isService() const { return !upload_.name.isEmpty(); }
    void callClassFunction(const QDBusMessage& message, const QDBusConnection& connection);
    void properties(const QDBusMessage& message, const QDBusConnection& connection);
    void callUpload(const QDBusMessage& message, const QDBusConnection& connection);

    ObjectWork* server_;
    QString path_;
    QString owner_;
    UploadMember upload_;
    QString strAuthURL_;
};
