#include "upload_server/ZembraComServer.h"

#include "platform/com/ServerConnection.h"
#include "upload_server/ObjectFace.h"
#include "upload_server/ObjectHost.h"
#include "upload_server/ServerClasses.h"

#include <QDBusConnectionInterface>
#include <QThread>

namespace {

const QString& cannotCreate() {
    static const QString n = QStringLiteral("com.korvanti.ZembraCom.Error.CannotCreateObject");
    return n;
}

} // namespace

ZembraComServer::ZembraComServer(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)),
      clients_(QString(), bus_, QDBusServiceWatcher::WatchForUnregistration) {
    connect(&clients_, &QDBusServiceWatcher::serviceUnregistered, this, &ZembraComServer::clientVanished);
    startGrace_.setSingleShot(true);
    startGrace_.setInterval(StartGraceMs);
    connect(&startGrace_, &QTimer::timeout, this, &ZembraComServer::finishWhenIdle);
}

ZembraComServer::~ZembraComServer() {
    for (auto& [path, entry] : objects_) {
        if (entry.face) {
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
    platform::com::prepareServerConnection(bus_);
    // libdbus tells every connection of its end on this path.
    bus_.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                 QStringLiteral("org.freedesktop.DBus.Local"), QStringLiteral("Disconnected"), this,
                 SLOT(busDisconnected()));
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

void ZembraComServer::refuseCreation(const QString& text) {
    sendErrorReply(cannotCreate(), text);
    // A server started for a creation that failed does not wait for more.
    finishWhenIdle();
}

QDBusObjectPath ZembraComServer::CreateObject(const QString& progId) {
    created_ = true;
    startGrace_.stop();
    const ServerClasses::ServerClass* cls = ServerClasses::find(progId);
    if (closing_) {
        refuseCreation(QStringLiteral("The server is closing"));
        return {};
    }
    if (cls == nullptr) {
        refuseCreation(QStringLiteral("ActiveX component can't create object"));
        return {};
    }
    const QString owner = message().service();
    int ofOwner = 0;
    for (const auto& [path, entry] : objects_) {
        ofOwner += entry.owner == owner ? 1 : 0;
    }
    if (ofOwner >= MaxObjectsPerClient || objects_.size() >= static_cast<std::size_t>(MaxObjects)) {
        refuseCreation(QStringLiteral("Too many objects"));
        return {};
    }

    const QString path = QString::fromUtf16(ObjectsPath) + QString::number(nextId_++);
    auto thread = std::make_unique<QThread>();
    thread->setObjectName(QStringLiteral("ZembraCom ") + path);
    if (stackSize_ > 0) {
        thread->setStackSize(stackSize_);
    }
    auto host = std::make_unique<ObjectHost>(cls->progId, cls->type);
    host->moveToThread(thread.get());
    // The object is handed out only once its thread runs: calls on it are
    // served there and its end ends the thread.
    thread->start();
    if (!thread->isRunning()) {
        refuseCreation(QStringLiteral("The object's thread could not be started"));
        return {};
    }
    auto face = std::make_unique<ObjectFace>(this, host.get(), path, owner,
                                             cls->isService() ? ObjectFace::uploadMemberOf(cls->progId)
                                                              : ObjectFace::UploadMember{});
    if (!bus_.registerVirtualObject(path, face.get())) {
        thread->quit();
        thread->wait();
        refuseCreation(QStringLiteral("The object could not be published"));
        return {};
    }
    ObjectHost* h = host.release();
    QThread* t = thread.release();
    t->setParent(this);
    connect(t, &QThread::finished, h, &QObject::deleteLater);
    connect(t, &QThread::finished, this, [this, path] { objectEnded(path); });
    QMetaObject::invokeMethod(h, &ObjectHost::create, Qt::QueuedConnection);
    if (!owner.isEmpty()) {
        clients_.addWatchedService(owner);
    }
    Entry entry;
    entry.thread = t;
    entry.host = h;
    entry.face = std::move(face);
    entry.owner = owner;
    objects_.emplace(path, std::move(entry));
    return QDBusObjectPath(path);
}

void ZembraComServer::releaseObject(const QString& path, bool keepQueuedJob) {
    auto it = objects_.find(path);
    if (it == objects_.end() || !it->second.face) {
        return;
    }
    bus_.unregisterObject(path);
    // The face may be the one whose Release is running: freed once it returns.
    it->second.face.release()->deleteLater();
    ObjectHost* host = it->second.host;
    QMetaObject::invokeMethod(
        host, [host, keepQueuedJob] { host->release(keepQueuedJob); }, Qt::QueuedConnection);
}

void ZembraComServer::Close() {
    closeAll();
}

void ZembraComServer::busDisconnected() {
    // Nobody can reach the objects any more (the session ended): as on Close.
    closeAll();
}

void ZembraComServer::closeAll() {
    // Queued and running jobs finish; no new objects are taken and the name
    // goes at once, so a new main program starts a new server.
    closing_ = true;
    created_ = true;
    startGrace_.stop();
    if (bus_.isConnected()) {
        bus_.unregisterService(QString::fromUtf16(ServiceName));
    }
    for (auto& [path, entry] : objects_) {
        releaseObject(path, true);
    }
    finishWhenIdle();
}

void ZembraComServer::clientVanished(const QString& uniqueName) {
    clients_.removeWatchedService(uniqueName);
    // Nobody else may use its objects: they are released, and a job already
    // queued still runs, as it would before the system noticed the client's end.
    for (auto& [path, entry] : objects_) {
        if (entry.owner == uniqueName && entry.face) {
            releaseObject(path, true);
        }
    }
}

void ZembraComServer::objectEnded(const QString& path) {
    auto it = objects_.find(path);
    if (it == objects_.end()) {
        return;
    }
    if (it->second.face) {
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
    if (bus_.isConnected()) {
        bus_.unregisterService(QString::fromUtf16(ServiceName));
    }
    Q_EMIT finished();
}
