#include "upload_server/ZembraComServer.h"

#include "platform/com/ServerConnection.h"
#include "upload_server/ObjectFace.h"
#include "upload_server/ObjectHost.h"
#include "upload_server/ServerClasses.h"

#include <QDBusConnectionInterface>
#include <QStringList>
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
        if (entry.thread != nullptr) {
            entry.thread->quit();
            entry.thread->wait();
            delete entry.thread;
        }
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
    if (finished_) {
        // A creation sent just before the name went, which an ending server
        // would not keep: the client starts a new server.
        sendErrorReply(QDBusError::ServiceUnknown, QStringLiteral("The server is ending"));
        return {};
    }
    if (closing_) {
        refuseCreation(QStringLiteral("The server is closing"));
        return {};
    }
    if (cls == nullptr) {
        refuseCreation(QStringLiteral("ActiveX component can't create object"));
        return {};
    }
    const QString owner = message().service();
    const auto mine = objectsOf_.find(owner);
    if ((mine != objectsOf_.end() && mine->second >= MaxObjectsPerClient) ||
        objects_.size() >= static_cast<std::size_t>(MaxObjects)) {
        refuseCreation(QStringLiteral("Too many objects"));
        return {};
    }

    // Made here and idle until it is handed work: no thread yet.
    auto host = std::make_unique<ObjectHost>(cls->progId, cls->type);
    if (!host->created()) {
        refuseCreation(QStringLiteral("ActiveX component can't create object"));
        return {};
    }
    const QString path = QString::fromUtf16(ObjectsPath) + QString::number(nextId_++);
    auto face = std::make_unique<ObjectFace>(this, path, owner,
                                             cls->isService() ? ObjectFace::uploadMemberOf(cls->progId)
                                                              : ObjectFace::UploadMember{});
    if (!bus_.registerVirtualObject(path, face.get())) {
        refuseCreation(QStringLiteral("The object could not be published"));
        return {};
    }
    if (!owner.isEmpty()) {
        clients_.addWatchedService(owner);
    }
    Entry entry;
    entry.host = std::move(host);
    entry.face = std::move(face);
    entry.owner = owner;
    objects_.emplace(path, std::move(entry));
    ++objectsOf_[owner];
    return QDBusObjectPath(path);
}

ZembraComServer::Refusal ZembraComServer::post(const QString& path, std::function<void(ObjectHost&)> work,
                                               std::function<void()> refuse, qsizetype text) {
    const auto it = objects_.find(path);
    if (it == objects_.end()) {
        return Refusal::NoThread;
    }
    Entry& e = it->second;
    const auto mine = textOf_.find(e.owner);
    const qsizetype ofOwner = mine == textOf_.end() ? 0 : mine->second;
    if (ofOwner + text > MaxWorkTextPerClient || text_ + text > MaxWorkText) {
        return Refusal::TooMuchText;
    }
    if (e.thread != nullptr && !e.threadEnding) {
        charge(e, text);
        ++e.posted;
        ObjectHost* host = e.host.get();
        QMetaObject::invokeMethod(
            e.context,
            [host, work = std::move(work)] {
                work(*host);
                host->workDone();
            },
            Qt::QueuedConnection);
        return Refusal::None;
    }
    e.pending.push_back({std::move(work), std::move(refuse)});
    charge(e, text);
    if (e.thread == nullptr && !e.waiting) {
        const auto lent = threadsOf_.find(e.owner);
        const bool free =
            threads_ < MaxThreads && (lent == threadsOf_.end() || lent->second < MaxThreadsPerClient);
        if (!free) {
            e.waiting = true;
            waiting_.push_back(path);
        } else if (!lendThread(path, e)) {
            // Nothing else was pending: the object was idle.
            e.pending.clear();
            credit(e);
            return Refusal::NoThread;
        }
    }
    return Refusal::None;
}

void ZembraComServer::charge(Entry& entry, qsizetype text) {
    entry.text += text;
    textOf_[entry.owner] += text;
    text_ += text;
}

void ZembraComServer::credit(Entry& entry) {
    if (entry.text == 0) {
        return;
    }
    const auto mine = textOf_.find(entry.owner);
    mine->second -= entry.text;
    if (mine->second == 0) {
        textOf_.erase(mine);
    }
    text_ -= entry.text;
    entry.text = 0;
}

bool ZembraComServer::lendThread(const QString& path, Entry& entry) {
    auto thread = std::make_unique<QThread>();
    thread->setObjectName(QStringLiteral("ZembraCom ") + path);
    if (stackSize_ > 0) {
        thread->setStackSize(stackSize_);
    }
    // Work is posted to the context, which lives on the thread and goes with it.
    auto context = std::make_unique<QObject>();
    context->moveToThread(thread.get());
    thread->start();
    if (!thread->isRunning()) {
        return false;
    }
    QThread* t = thread.release();
    QObject* c = context.release();
    connect(t, &QThread::finished, c, &QObject::deleteLater);
    connect(t, &QThread::finished, this, [this, path, t] { threadEnded(path, t); });
    entry.thread = t;
    entry.context = c;
    entry.threadEnding = false;
    entry.lending = nextLending_++;
    ++threads_;
    ++threadsOf_[entry.owner];
    entry.host->lend(c, [this, path, lending = entry.lending](quint64 handled) {
        QMetaObject::invokeMethod(
            this, [this, path, lending, handled] { objectIdle(path, lending, handled); },
            Qt::QueuedConnection);
    });
    ObjectHost* host = entry.host.get();
    for (Work& w : entry.pending) {
        ++entry.posted;
        QMetaObject::invokeMethod(
            c,
            [host, run = std::move(w.run)] {
                run(*host);
                host->workDone();
            },
            Qt::QueuedConnection);
    }
    entry.pending.clear();
    return true;
}

void ZembraComServer::failPending(Entry& entry) {
    // No thread could be had for it (the system is out of threads): direct
    // calls get an error, jobs do not run.
    for (Work& w : entry.pending) {
        if (w.refuse) {
            w.refuse();
        }
    }
    entry.pending.clear();
    credit(entry);
}

void ZembraComServer::lendWaiting() {
    for (auto q = waiting_.begin(); q != waiting_.end() && threads_ < MaxThreads;) {
        const auto it = objects_.find(*q);
        if (it == objects_.end() || !it->second.waiting) {
            q = waiting_.erase(q);
            continue;
        }
        Entry& e = it->second;
        const auto lent = threadsOf_.find(e.owner);
        if (lent != threadsOf_.end() && lent->second >= MaxThreadsPerClient) {
            ++q;
            continue;
        }
        q = waiting_.erase(q);
        e.waiting = false;
        if (!lendThread(it->first, e)) {
            failPending(e);
            settle(it);
        }
    }
}

void ZembraComServer::objectIdle(const QString& path, quint64 lending, quint64 handled) {
    const auto it = objects_.find(path);
    if (it == objects_.end()) {
        return;
    }
    Entry& e = it->second;
    // A report from an earlier lending, or one overtaken by work posted
    // since: the object reports again once that work is done.
    if (e.lending != lending || e.thread == nullptr || e.threadEnding || handled != e.posted) {
        return;
    }
    credit(e);
    e.threadEnding = true;
    e.thread->quit();
}

void ZembraComServer::threadEnded(const QString& path, QThread* thread) {
    const auto it = objects_.find(path);
    if (it == objects_.end() || it->second.thread != thread) {
        return;
    }
    Entry& e = it->second;
    thread->wait();
    thread->deleteLater();
    e.thread = nullptr;
    e.context = nullptr;
    e.threadEnding = false;
    --threads_;
    const auto lent = threadsOf_.find(e.owner);
    if (--lent->second == 0) {
        threadsOf_.erase(lent);
    }
    // Work that came while the thread was ending waits for the next one.
    if (!e.pending.empty()) {
        e.waiting = true;
        waiting_.push_back(path);
    }
    settle(it);
    lendWaiting();
}

void ZembraComServer::settle(std::map<QString, Entry>::iterator it) {
    Entry& e = it->second;
    if (e.face || e.thread != nullptr || e.waiting || !e.pending.empty()) {
        return;
    }
    // Released and idle: the object ends here, no thread is lent to it.
    credit(e);
    const auto mine = objectsOf_.find(e.owner);
    if (--mine->second == 0) {
        objectsOf_.erase(mine);
    }
    objects_.erase(it);
    if (created_) {
        finishWhenIdle();
    }
}

void ZembraComServer::releaseObject(const QString& path) {
    const auto it = objects_.find(path);
    if (it == objects_.end() || !it->second.face) {
        return;
    }
    bus_.unregisterObject(path);
    // The face may be the one whose Release is running: freed once it returns.
    it->second.face.release()->deleteLater();
    settle(it);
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
    QStringList paths;
    for (const auto& [path, entry] : objects_) {
        paths.append(path);
    }
    for (const QString& path : std::as_const(paths)) {
        releaseObject(path);
    }
    finishWhenIdle();
}

void ZembraComServer::clientVanished(const QString& uniqueName) {
    clients_.removeWatchedService(uniqueName);
    // Nobody else may use its objects: they are released, and work already
    // handed to them still runs, as it would before the system noticed the
    // client's end.
    QStringList paths;
    for (const auto& [path, entry] : objects_) {
        if (entry.owner == uniqueName && entry.face) {
            paths.append(path);
        }
    }
    for (const QString& path : std::as_const(paths)) {
        releaseObject(path);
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
