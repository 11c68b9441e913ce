#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>

class ObjectHost;
class ServiceObject;
class ZembraComServer;

// The object published on the bus for one server object; it carries the
// call context its face (an adaptor) answers through.
class ObjectNode final : public QObject, public QDBusContext {
    Q_OBJECT
};

// The D-Bus face of one server object: an adaptor of the object's node on
// the server's main thread, so that a call never waits for the object's own
// thread. It hands each call over to the object's host and answers at once
// (a direct upload call is answered when the upload returns). Objects
// published without a job interface have only Release().
class ObjectProxy : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.korvanti.ZembraCom.Object")
public:
    ObjectProxy(ObjectNode* node, ZembraComServer* server, ObjectHost* host, QString path);

    [[nodiscard]] const QString& path() const { return path_; }

public Q_SLOTS:
    Q_SCRIPTABLE void Release();

protected:
    [[nodiscard]] ObjectHost* host() const { return host_; }
    [[nodiscard]] ObjectNode& node() const { return *static_cast<ObjectNode*>(parent()); }
    // Runs `work` on the object's thread and replies with its result.
    void callOnObject(std::function<QVariant(ServiceObject&)> work);

private:
    ZembraComServer* server_;
    ObjectHost* host_;
    QString path_;
};

// The face of a service object: the job hand-off, strAuthURL and the
// StatusChange signal, which is declared and never raised.
class UploadObjectProxy : public ObjectProxy {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.korvanti.ZembraCom.Upload")
    Q_PROPERTY(QString strAuthURL READ strAuthURL WRITE setStrAuthURL)
public:
    using ObjectProxy::ObjectProxy;

    [[nodiscard]] QString strAuthURL() const { return strAuthURL_; }
    void setStrAuthURL(const QString& value) { strAuthURL_ = value; }

    // More arguments than any job takes, by far; longer lists are refused.
    static constexpr qsizetype MaxArguments = 64;

public Q_SLOTS:
    Q_SCRIPTABLE void CallClassFunction(const QString& strFunction, const QVariantList& args);

Q_SIGNALS:
    Q_SCRIPTABLE void StatusChange(const QString& message);

private:
    QString strAuthURL_;
};

class DropboxProxy final : public UploadObjectProxy {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.korvanti.ZembraCom.Upload")
public:
    using UploadObjectProxy::UploadObjectProxy;
public Q_SLOTS:
    Q_SCRIPTABLE bool UploadToDropBox(const QString& strAccessToken, const QString& strAccessTokenSecret,
                                      const QString& strFilesToUpload, int lngSize,
                                      const QString& sFolderName);
};

class GoogleProxy final : public UploadObjectProxy {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.korvanti.ZembraCom.Upload")
public:
    using UploadObjectProxy::UploadObjectProxy;
public Q_SLOTS:
    Q_SCRIPTABLE QString UploadToGoogle(const QString& strAccessToken, const QString& strFilesToUpload,
                                        int lngSize, const QString& sFolderID);
};

class SkydriveProxy final : public UploadObjectProxy {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.korvanti.ZembraCom.Upload")
public:
    using UploadObjectProxy::UploadObjectProxy;
public Q_SLOTS:
    Q_SCRIPTABLE bool UploadToSkydrive(const QString& strAccessToken, const QString& strFilesToUpload,
                                       int lngSize, const QString& sUploadTo);
};

class FacebookProxy final : public UploadObjectProxy {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.korvanti.ZembraCom.Upload")
public:
    using UploadObjectProxy::UploadObjectProxy;
public Q_SLOTS:
    Q_SCRIPTABLE bool UploadToFacebook(const QString& strAccessToken, const QString& strFilesToUpload,
                                       const QString& strDescription, int lngSize, const QString& sPrivacy,
                                       const QString& sUploadTo);
};

class FlickrProxy final : public UploadObjectProxy {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.korvanti.ZembraCom.Upload")
public:
    using UploadObjectProxy::UploadObjectProxy;
public Q_SLOTS:
    Q_SCRIPTABLE bool UploadToFlickr(const QString& strAuthToken, const QString& strFilesToUpload,
                                     const QString& strDescription, const QString& strTag,
                                     const QString& strTitle, int lngSize);
};
