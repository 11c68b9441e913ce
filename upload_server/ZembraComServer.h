#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <map>
#include <memory>

class ObjectFace;
class ObjectHost;
class QThread;

// The upload server's front on the session bus: the name
// com.korvanti.ZembraCom, the object /ZembraCom with CreateObject and Close
// (open to every client), and one object per creation under
// /ZembraCom/objects/, each on a thread of its own and usable by its creating
// client only. The server finishes when no object is left once a creation
// was asked for, after Close, when its bus connection goes, or when nobody
// asks for an object within the start-up grace.
class ZembraComServer final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.korvanti.ZembraCom.Server")
public:
    static constexpr char16_t ServiceName[] = u"com.korvanti.ZembraCom";
    static constexpr char16_t ServerPath[] = u"/ZembraCom";
    static constexpr char16_t ObjectsPath[] = u"/ZembraCom/objects/";
    static constexpr int StartGraceMs = 30000;
    // Live objects (each with its thread), counting released ones whose job
    // still runs: far more than the main program keeps, one per hand-off.
    static constexpr int MaxObjectsPerClient = 64;
    static constexpr int MaxObjects = 256;

    explicit ZembraComServer(QDBusConnection bus, QObject* parent = nullptr);
    ~ZembraComServer() override;

    // Registers the object and takes the name; false when the name has
    // another owner or the bus refuses.
    bool start();

    // The stack each object's thread gets; 0 (the default) leaves the
    // system's default.
    void setObjectStackSize(uint bytes) { stackSize_ = bytes; }

    // A client's release (or the server's own on Close / a vanished client).
    void releaseObject(const QString& path, bool keepQueuedJob);

public Q_SLOTS:
    Q_SCRIPTABLE QDBusObjectPath CreateObject(const QString& progId);
    Q_SCRIPTABLE void Close();

Q_SIGNALS:
    void finished();

private Q_SLOTS:
    void busDisconnected();

private:
    struct Entry {
        QThread* thread = nullptr;
        ObjectHost* host = nullptr;
        std::unique_ptr<ObjectFace> face; // the published object; none once released
        QString owner;                    // the creating client's unique name
    };

    void refuseCreation(const QString& text);
    void clientVanished(const QString& uniqueName);
    void objectEnded(const QString& path);
    void closeAll();
    void finishWhenIdle();

    QDBusConnection bus_;
    QDBusServiceWatcher clients_;
    std::map<QString, Entry> objects_;
    quint64 nextId_ = 1;
    uint stackSize_ = 0;
    bool created_ = false;
    bool closing_ = false;
    bool finished_ = false;
    QTimer startGrace_;
};
