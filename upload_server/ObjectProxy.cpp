/*
 * Takes D-Bus calls and posts them to the ObjectHost on the object's own thread, so the thread
 * serving the bus does not wait for an upload. A job for the timer is checked, copied and answered
 * at once. A direct upload goes through callOnObject, which holds the reply back until
 * ObjectHost::callDirect sends it. The service object itself is touched only inside the posted
 * work, on the host's thread.
 */
#include "upload_server/ObjectProxy.h"

#include "platform/com/ClassRegistry.h"
#include "timer/clsTicklet.h"
#include "upload_server/JobArguments.h"
#include "upload_server/ObjectHost.h"
#include "upload_server/ZembraComServer.h"
#include "upload_server/clsDropbox.h"
#include "upload_server/clsFacebook.h"
#include "upload_server/clsFlickr.h"
#include "upload_server/clsGoogle.h"
#include "upload_server/clsSkydrive.h"

#include <QDBusConnection>

// The node becomes the Qt parent, so it deletes this adaptor, and node() casts parent() back to
// ObjectNode; giving the adaptor another parent would break that cast. Server and host are plain
// pointers that are not owned here.
ObjectProxy::ObjectProxy(ObjectNode* node, ZembraComServer* server, ObjectHost* host, QString path)
    : QDBusAbstractAdaptor(node), server_(server), host_(host), path_(std::move(path)) {}

void ObjectProxy::Release() {
    // Answered first: the server forgets this face within the call.
    server_->releaseObject(path_, false);
}

void ObjectProxy::callOnObject(std::function<QVariant(ServiceObject&)> work) {
    // Must be set before the slot returns, or QtDBus would send the slot's own return value as the
    // reply.
    node().setDelayedReply(true);
    // The call context holds only while the slot runs, so the message and the connection's name
    // are copied for the host, which looks the connection up again by name.
    const QDBusMessage call = node().message();
    const QString connectionName = node().connection().name();
    // A local copy keeps `this` out of the lambda, which may run after the face is gone.
    ObjectHost* h = host_;
    QMetaObject::invokeMethod(
        h, [h, work = std::move(work), call, connectionName] { h->callDirect(work, call, connectionName); },
        Qt::QueuedConnection);
}

void UploadObjectProxy::CallClassFunction(const QString& strFunction, const QVariantList& args) {
    // 64 arguments pass, 65 are refused before anything is copied or queued.
    if (args.size() > MaxArguments) {
        node().sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("Too many arguments"));
        return;
    }
    // The timer must be creatable, or the caller hears of it and nothing is queued.
    if (!platform::com::isClassRegistered(QString::fromUtf16(Ticklet::ProgId))) {
        // Checked here because queueJob runs after the caller has been answered and swallows
        // exceptions, so a failure there would go unheard.
        node().sendErrorReply(QStringLiteral("com.korvanti.ZembraCom.Error.CannotCreateObject"),
                              QStringLiteral("ActiveX component can't create object"));
        return;
    }
    // The values as they are now, free of D-Bus wrappers.
    QVariantList copy;
    copy.reserve(args.size());
    for (const QVariant& a : args) {
        copy.append(JobArguments::plainValue(a));
    }
    // Posts from one thread reach the host in order, so of two quick calls the later job replaces
    // the one still waiting for its tick.
    ObjectHost* h = host();
    QMetaObject::invokeMethod(
        h, [h, strFunction, copy = std::move(copy)] { h->queueJob(strFunction, copy); },
        Qt::QueuedConnection);
}

bool DropboxProxy::UploadToDropBox(const QString& strAccessToken, const QString& strAccessTokenSecret,
                                   const QString& strFilesToUpload, int lngSize, const QString& sFolderName) {
    // Captured by value, since the reference parameters end with the slot. The cast has no
    // run-time check: this face must be paired with a clsDropbox object.
    callOnObject([=](ServiceObject& o) {
        return QVariant(static_cast<clsDropbox&>(o).UploadToDropBox(strAccessToken, strAccessTokenSecret,
                                                                    strFilesToUpload, lngSize, sFolderName));
    });
    // A placeholder that the delayed reply keeps off the bus. An upload returning false is still a
    // valid QVariant and is answered as false; an exception becomes a D-Bus error.
    return false;
}

QString GoogleProxy::UploadToGoogle(const QString& strAccessToken, const QString& strFilesToUpload,
                                    int lngSize, const QString& sFolderID) {
    callOnObject([=](ServiceObject& o) {
        return QVariant(
            static_cast<clsGoogle&>(o).UploadToGoogle(strAccessToken, strFilesToUpload, lngSize, sFolderID));
    });
    // Also a placeholder; an empty string returned by the upload itself is a normal reply, not an
    // error.
    return {};
}

bool SkydriveProxy::UploadToSkydrive(const QString& strAccessToken, const QString& strFilesToUpload,
                                     int lngSize, const QString& sUploadTo) {
    callOnObject([=](ServiceObject& o) {
        return QVariant(static_cast<clsSkydrive&>(o).UploadToSkydrive(strAccessToken, strFilesToUpload,
                                                                      lngSize, sUploadTo));
    });
    return false;
}

bool FacebookProxy::UploadToFacebook(const QString& strAccessToken, const QString& strFilesToUpload,
                                     const QString& strDescription, int lngSize, const QString& sPrivacy,
                                     const QString& sUploadTo) {
    callOnObject([=](ServiceObject& o) {
        return QVariant(static_cast<clsFacebook&>(o).UploadToFacebook(
            strAccessToken, strFilesToUpload, strDescription, lngSize, sPrivacy, sUploadTo));
    });
    return false;
}

bool FlickrProxy::UploadToFlickr(const QString& strAuthToken, const QString& strFilesToUpload,
                                 const QString& strDescription, const QString& strTag,
                                 const QString& strTitle, int lngSize) {
    callOnObject([=](ServiceObject& o) {
        return QVariant(static_cast<clsFlickr&>(o).UploadToFlickr(strAuthToken, strFilesToUpload,
                                                                  strDescription, strTag, strTitle, lngSize));
    });
    return false;
}
