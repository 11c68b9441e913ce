#include "upload_server/ObjectHost.h"

#include "platform/com/ClassRegistry.h"
#include "upload_server/ServiceObject.h"

#include <QDBusConnection>
#include <QThread>

ObjectHost::ObjectHost(QString progId, std::type_index type) : progId_(std::move(progId)), type_(type) {}

ObjectHost::~ObjectHost() = default;

void ObjectHost::create() {
    try {
        object_ = platform::com::createRegisteredObject(progId_, type_);
    } catch (...) {
        object_.reset();
    }
    if (object_ && type_ == std::type_index(typeid(ServiceObject))) {
        service_ = static_cast<ServiceObject*>(object_.get());
        // Looked at once the tick is over, never from inside the object's own call.
        service_->setTickDone(
            [this] { QMetaObject::invokeMethod(this, &ObjectHost::endIfDone, Qt::QueuedConnection); });
    }
}

void ObjectHost::queueJob(const QString& strFunction, const QVariantList& args) {
    if (service_ == nullptr || released_) {
        return;
    }
    try {
        service_->CallClassFunction(strFunction, args);
    } catch (...) {
        // The face checked that a timer can be made; nothing else can fail.
    }
}

void ObjectHost::callDirect(const std::function<QVariant(ServiceObject&)>& work, const QDBusMessage& call,
                            const QString& connectionName) {
    QDBusConnection bus(connectionName);
    if (service_ == nullptr) {
        bus.send(call.createErrorReply(QDBusError::UnknownObject, QStringLiteral("The object is gone")));
        return;
    }
    ++directCalls_;
    QVariant result;
    try {
        result = work(*service_);
    } catch (...) {
        result = QVariant();
    }
    --directCalls_;
    if (result.isValid()) {
        bus.send(call.createReply(result));
    } else {
        bus.send(call.createErrorReply(QDBusError::Failed, QStringLiteral("The upload ended with an error")));
    }
    endIfDone();
}

void ObjectHost::release(bool keepQueuedJob) {
    released_ = true;
    dropQueuedJob_ = !keepQueuedJob;
    endIfDone();
}

void ObjectHost::endIfDone() {
    if (!released_) {
        return;
    }
    if (service_ != nullptr) {
        // A running job keeps its object alive, even when this comes from a
        // message loop the upload lets run.
        if (service_->jobRunning() || directCalls_ > 0) {
            return;
        }
        if (service_->jobQueued() && !dropQueuedJob_) {
            return;
        }
    }
    // Ends the object on its own thread (its timer belongs to this thread),
    // dropping a job whose tick has not come, then the thread; the server
    // forgets the object when the thread is done.
    service_ = nullptr;
    object_.reset();
    QThread::currentThread()->quit();
}
