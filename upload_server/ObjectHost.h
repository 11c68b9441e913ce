#pragma once

#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <typeindex>

class ServiceObject;

// One object of the upload server on its own thread: the host lives on that
// thread, creates the object there, runs what the object's D-Bus face hands
// over, and ends the thread once the object is released and no job of it is
// queued or running. Every member but the constructor runs on the host's
// thread (the face posts to it).
class ObjectHost final : public QObject {
    Q_OBJECT
public:
    ObjectHost(QString progId, std::type_index type);
    ~ObjectHost() override;

    void create();
    void queueJob(const QString& strFunction, const QVariantList& args);
    // Runs `work` on the object and sends its result (or an error) as the
    // reply to `call`, which the face left without a reply.
    void callDirect(const std::function<QVariant(ServiceObject&)>& work, const QDBusMessage& call,
                    const QString& connectionName);
    // The client let go. A queued job is dropped unless `keepQueuedJob`
    // (the server's close lets it run); a running one finishes first.
    void release(bool keepQueuedJob);

private:
    void endIfDone();

    QString progId_;
    std::type_index type_;
    std::shared_ptr<void> object_;
    ServiceObject* service_ = nullptr;
    bool released_ = false;
    bool dropQueuedJob_ = false;
    int directCalls_ = 0;
};
