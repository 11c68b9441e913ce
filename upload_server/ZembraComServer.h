#pragma once

#include "upload_server/ObjectWork.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class ObjectFace;
class ObjectHost;
class QThread;

// The upload server's front on the session bus: the name
// com.korvanti.ZembraCom, the object /ZembraCom with CreateObject and Close
// (open to every client), and one object per creation under
// /ZembraCom/objects/, usable by its creating client only. An idle object
// holds no thread: each object with a job queued or running, or a direct
// call to answer, is lent a thread of its own until it is idle again, and
// only so many threads run at once, per client and in all (the others wait
// their turn, first come first served). A released object keeps a job it
// was handed until that job has run. The server finishes when no object is
// left once a creation was asked for, after Close, when its bus connection
// goes, or when nobody asks for an object within the start-up grace.
class ZembraComServer final : public QObject, protected QDBusContext, public ObjectWork {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.korvanti.ZembraCom.Server")
public:
    static constexpr char16_t ServiceName[] = u"com.korvanti.ZembraCom";
    static constexpr char16_t ServerPath[] = u"/ZembraCom";
    static constexpr char16_t ObjectsPath[] = u"/ZembraCom/objects/";
    static constexpr int StartGraceMs = 30000;
    // Live objects, counting released ones whose job has not yet run: far
    // more than the main program ever has, one per hand-off until its job
    // ran. An idle object costs no thread, only its few kilobytes.
    static constexpr int MaxObjectsPerClient = 1024;
    static constexpr int MaxObjects = 4096;
    // Threads lent at once.
    static constexpr int MaxThreadsPerClient = 16;
    static constexpr int MaxThreads = 64;
    // The text that handed-off work (jobs and direct calls) not yet done may
    // hold, in characters: hundreds of the main program's jobs.
    static constexpr qsizetype MaxWorkTextPerClient = qsizetype{32} * 1024 * 1024;
    static constexpr qsizetype MaxWorkText = qsizetype{128} * 1024 * 1024;
    // What each piece of work counts on top of its text: the call it came
    // in and its answer are held as well, so that many small calls are
    // bounded as a few large ones are.
    static constexpr qsizetype WorkOverhead = 4096;

    explicit ZembraComServer(QDBusConnection bus, QObject* parent = nullptr);
    ~ZembraComServer() override;

    // Registers the object and takes the name; false when the name has
    // another owner or the bus refuses.
    bool start();

    // The stack each lent thread gets; 0 (the default) leaves the system's
    // default.
    void setObjectStackSize(uint bytes) { stackSize_ = bytes; }

    Refusal post(const QString& path, std::function<void(ObjectHost&)> work, std::function<void()> refuse,
                 qsizetype text) override;
    void releaseObject(const QString& path) override;

public Q_SLOTS:
    Q_SCRIPTABLE QDBusObjectPath CreateObject(const QString& progId);
    Q_SCRIPTABLE void Close();

Q_SIGNALS:
    void finished();

private Q_SLOTS:
    void busDisconnected();

private:
    struct Work {
        std::function<void(ObjectHost&)> run;
        std::function<void()> refuse;
    };
    struct Entry {
        std::unique_ptr<ObjectHost> host;
        std::unique_ptr<ObjectFace> face; // the published object; none once released
        QString owner;                    // the creating client's unique name
        QThread* thread = nullptr;        // lent, or ending; none while idle
        QObject* context = nullptr;       // lives on the lent thread
        bool threadEnding = false;
        bool waiting = false;      // in the queue for a thread
        std::vector<Work> pending; // until a thread is lent
        quint64 posted = 0;        // pieces of work posted to the object's threads
        quint64 lending = 0;       // which lending a report comes from
        qsizetype text = 0;        // charged to the owner until the object is idle
    };

    void refuseCreation(const QString& text);
    void clientVanished(const QString& uniqueName);
    bool lendThread(const QString& path, Entry& entry);
    void failPending(Entry& entry);
    void lendWaiting();
    void objectIdle(const QString& path, quint64 lending, quint64 handled);
    void threadEnded(const QString& path, QThread* thread);
    void charge(Entry& entry, qsizetype text);
    void credit(Entry& entry);
    void settle(std::map<QString, Entry>::iterator it);
    void closeAll();
    void finishWhenIdle();

    QDBusConnection bus_;
    QDBusServiceWatcher clients_;
    std::map<QString, Entry> objects_;
    std::map<QString, int> objectsOf_;    // live objects per client
    std::map<QString, int> threadsOf_;    // lent threads per client
    std::map<QString, qsizetype> textOf_; // charged text per client
    std::deque<QString> waiting_;         // objects waiting for a thread, in order
    int threads_ = 0;
    qsizetype text_ = 0;
    quint64 nextId_ = 1;
    quint64 nextLending_ = 1;
    uint stackSize_ = 0;
    bool created_ = false;
    bool closing_ = false;
    bool finished_ = false;
    QTimer startGrace_;
};
