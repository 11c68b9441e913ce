#pragma once

#include <QDBusMessage>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <typeindex>

class QObject;
class ServiceObject;

// One object of the upload server and what runs on it. An object holds no
// thread while it is idle: the server lends it a thread for as long as it
// has a job queued or running or a direct call to answer, and all work on
// it runs there, one piece after the other. Every member but the
// constructor and idle() runs on the lent thread (the server posts to it).
//
// The object itself has no thread affinity once its job's timer is gone, so
// it may be handed from one lent thread to the next and ended on the
// server's thread.
class ObjectHost final {
public:
    // Creates the object of the ProgID; an object that cannot be made leaves
    // the host empty (its calls are refused).
    ObjectHost(const QString& progId, std::type_index type);
    ~ObjectHost();
    ObjectHost(const ObjectHost&) = delete;
    ObjectHost& operator=(const ObjectHost&) = delete;

    [[nodiscard]] bool created() const { return object_ != nullptr; }

    // Called with the number of pieces of work done so far whenever the
    // object has nothing queued or running; `context` lives on the lent
    // thread and is where the host posts its own follow-ups.
    using IdleReport = std::function<void(quint64 handled)>;
    void lend(QObject* context, IdleReport report);

    void queueJob(const QString& strFunction, const QVariantList& args);
    // Runs `work` on the object and sends its result (or an error) as the
    // reply to `call`, which the face left without a reply.
    void callDirect(const std::function<QVariant(ServiceObject&)>& work, const QDBusMessage& call,
                    const QString& connectionName);
    // After each piece of work the server posted: counts it and reports
    // when the object is idle.
    void workDone();

private:
    [[nodiscard]] bool idle() const;
    void reportIfIdle();

    std::shared_ptr<void> object_;
    ServiceObject* service_ = nullptr;
    QObject* context_ = nullptr;
    IdleReport report_;
    quint64 handled_ = 0;
    int directCalls_ = 0;
};
