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

class ObjectHost;
class QThread;

// The upload server's front on the session bus: the name
// com.korvanti.ZembraCom, the object /ZembraCom with CreateObject and Close,
// and one object per creation under /ZembraCom/objects/, each on a thread of
// its own. The server finishes when no object is left once one was made,
// after Close, or when nobody creates one within the start-up grace.
class ZembraComServer final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.korvanti.ZembraCom.Server")
public:
    static constexpr char16_t ServiceName[] = u"com.korvanti.ZembraCom";
    static constexpr char16_t ServerPath[] = u"/ZembraCom";
    static constexpr char16_t ObjectsPath[] = u"/ZembraCom/objects/";
    static constexpr int StartGraceMs = 30000;
    // How long the objects of a client that left the bus outlive it
    // (ZEMBRACOM_ORPHAN_GRACE_MS overrides it, for tests).
    static constexpr int OrphanGraceMs = 120000;

    explicit ZembraComServer(QDBusConnection bus, QObject* parent = nullptr);
    ~ZembraComServer() override;

    // Registers the object and takes the name; false when the name has
    // another owner or the bus refuses.
    bool start();

    // A client's release (or the server's own on Close / a vanished client).
    void releaseObject(const QString& path, bool keepQueuedJob);

public Q_SLOTS:
    Q_SCRIPTABLE QDBusObjectPath CreateObject(const QString& progId);
    Q_SCRIPTABLE void Close();

Q_SIGNALS:
    void finished();

private:
    struct Entry {
        QThread* thread = nullptr;
        ObjectHost* host = nullptr;
        std::unique_ptr<QObject> proxy; // the published node with its face; none once released
        QString owner;                  // the creating client's unique name
    };

    void clientVanished(const QString& uniqueName);
    void objectEnded(const QString& path);
    void finishWhenIdle();

    QDBusConnection bus_;
    QDBusServiceWatcher clients_;
    std::map<QString, Entry> objects_;
    quint64 nextId_ = 1;
    int orphanGraceMs_ = OrphanGraceMs;
    bool created_ = false;
    bool closing_ = false;
    bool finished_ = false;
    QTimer startGrace_;
};
