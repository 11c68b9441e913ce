#include "upload_server/ZembraComServer.h"

#include "upload_server/ObjectHost.h"
#include "upload_server/ObjectProxy.h"
#include "upload_server/ServerClasses.h"

#include <QDBusConnectionInterface>
#include <QThread>

namespace {

// The object published on the bus for one server object, with its face.
std::unique_ptr<QObject> makeNode(const QString& progId, ZembraComServer* server, ObjectHost* host,
                                  const QString& path) {
    auto node = std::make_unique<ObjectNode>();
    if (progId == u"ZembraCom.clsDropbox") {
        new DropboxProxy(node.get(), server, host, path);
    } else if (progId == u"ZembraCom.clsGoogle") {
        new GoogleProxy(node.get(), server, host, path);
    } else if (progId == u"ZembraCom.clsSkydrive") {
        new SkydriveProxy(node.get(), server, host, path);
    } else if (progId == u"ZembraCom.clsFacebook") {
        new FacebookProxy(node.get(), server, host, path);
    } else if (progId == u"ZembraCom.clsFlickr") {
        new FlickrProxy(node.get(), server, host, path);
    } else {
        new ObjectProxy(node.get(), server, host, path);
    }
    return node;
}

} // namespace

ZembraComServer::ZembraComServer(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)),
      clients_(QString(), bus_, QDBusServiceWatcher::WatchForUnregistration) {
    connect(&clients_, &QDBusServiceWatcher::serviceUnregistered, this, &ZembraComServer::clientVanished);
    bool ok = false;
    const int grace = qEnvironmentVariableIntValue("ZEMBRACOM_ORPHAN_GRACE_MS", &ok);
    if (ok && grace >= 0) {
        orphanGraceMs_ = grace;
    }
    startGrace_.setSingleShot(true);
    startGrace_.setInterval(StartGraceMs);
    connect(&startGrace_, &QTimer::timeout, this, &ZembraComServer::finishWhenIdle);
}

ZembraComServer::~ZembraComServer() {
    for (auto& [path, entry] : objects_) {
        if (entry.proxy) {
            bus_.unregisterObject(path);
        }
        entry.thread->quit();
        entry.thread->wait();
    }
}

bool ZembraComServer::start() {
    if (!bus_.isConnected()) {
        return false;
    }
    if (!bus_.registerObject(QString::fromUtf16(ServerPath), this,
                             QDBusConnection::ExportScriptableContents)) {
        return false;
    }
    if (!bus_.registerService(QString::fromUtf16(ServiceName))) {
        bus_.unregisterObject(QString::fromUtf16(ServerPath));
        return false;
    }
    startGrace_.start();
    return true;
}

QDBusObjectPath ZembraComServer::CreateObject(const QString& progId) {
    const ServerClasses::ServerClass* cls = ServerClasses::find(progId);
    if (cls == nullptr || closing_) {
        sendErrorReply(QStringLiteral("com.korvanti.ZembraCom.Error.CannotCreateObject"),
                       closing_ ? QStringLiteral("The server is closing")
                                : QStringLiteral("ActiveX component can't create object"));
        return {};
    }
    const QString path = QString::fromUtf16(ObjectsPath) + QString::number(nextId_++);
    auto* thread = new QThread(this);
    thread->setObjectName(QStringLiteral("ZembraCom ") + path);
    auto* host = new ObjectHost(cls->progId, cls->type);
    host->moveToThread(thread);
    connect(thread, &QThread::finished, host, &QObject::deleteLater);
    connect(thread, &QThread::finished, this, [this, path] { objectEnded(path); });

    Entry entry;
    entry.thread = thread;
    entry.host = host;
    entry.owner = message().service();
    entry.proxy = makeNode(cls->progId, this, host, path);
    if (!bus_.registerObject(path, entry.proxy.get(), QDBusConnection::ExportAdaptors)) {
        delete host;
        delete thread;
        sendErrorReply(QDBusError::Failed, QStringLiteral("The object could not be published"));
        return {};
    }
    thread->start();
    QMetaObject::invokeMethod(host, &ObjectHost::create, Qt::QueuedConnection);
    if (!entry.owner.isEmpty()) {
        clients_.addWatchedService(entry.owner);
    }
    objects_.emplace(path, std::move(entry));
    created_ = true;
    startGrace_.stop();
    return QDBusObjectPath(path);
}

void ZembraComServer::releaseObject(const QString& path, bool keepQueuedJob) {
    auto it = objects_.find(path);
    if (it == objects_.end() || !it->second.proxy) {
        return;
    }
    bus_.unregisterObject(path);
    // The face may be the one whose Release is running: freed once it returns.
    it->second.proxy.release()->deleteLater();
    ObjectHost* host = it->second.host;
    QMetaObject::invokeMethod(
        host, [host, keepQueuedJob] { host->release(keepQueuedJob); }, Qt::QueuedConnection);
}

void ZembraComServer::Close() {
    // Close lets queued and running jobs finish; it takes no new objects and
    // gives the name up at once, so a new main program starts a new server.
    closing_ = true;
    bus_.unregisterService(QString::fromUtf16(ServiceName));
    for (auto& [path, entry] : objects_) {
        releaseObject(path, true);
    }
    finishWhenIdle();
}

void ZembraComServer::clientVanished(const QString& uniqueName) {
    clients_.removeWatchedService(uniqueName);
    // Released after a grace, as COM releases the objects of a client that
    // stopped answering: a client may create an object in one process and
    // hand it a job from another (a shell's gdbus calls do).
    for (auto& [path, entry] : objects_) {
        if (entry.owner == uniqueName && entry.proxy) {
            QTimer::singleShot(orphanGraceMs_, this, [this, p = path] { releaseObject(p, false); });
        }
    }
}

void ZembraComServer::objectEnded(const QString& path) {
    auto it = objects_.find(path);
    if (it == objects_.end()) {
        return;
    }
    if (it->second.proxy) {
        bus_.unregisterObject(path);
    }
    it->second.thread->wait();
    it->second.thread->deleteLater();
    objects_.erase(it);
    if (created_) {
        finishWhenIdle();
    }
}

void ZembraComServer::finishWhenIdle() {
    if (!objects_.empty() || finished_) {
        return;
    }
    finished_ = true;
    // The name goes first, so that a client sees at once that a new server
    // is needed.
    bus_.unregisterService(QString::fromUtf16(ServiceName));
    Q_EMIT finished();
}
