#include "upload_server/ObjectHost.h"

#include "platform/com/ClassRegistry.h"
#include "upload_server/ServiceObject.h"

#include <QDBusConnection>
#include <QObject>

ObjectHost::ObjectHost(const QString& progId, std::type_index type) {
    try {
        object_ = platform::com::createRegisteredObject(progId, type);
    } catch (...) {
        object_.reset();
    }
    if (object_ && type == std::type_index(typeid(ServiceObject))) {
        service_ = static_cast<ServiceObject*>(object_.get());
        // Looked at once the tick is over, never from inside the object's own call.
        service_->setTickDone([this] {
            QMetaObject::invokeMethod(
                context_, [this] { reportIfIdle(); }, Qt::QueuedConnection);
        });
    }
}

// Runs on the server's thread once no thread is lent any more: the job's
// timer is gone by then, and nothing else of the object belongs to a thread.
ObjectHost::~ObjectHost() = default;

void ObjectHost::lend(QObject* context, IdleReport report) {
    context_ = context;
    report_ = std::move(report);
}

void ObjectHost::queueJob(const QString& strFunction, const QVariantList& args) {
    if (service_ == nullptr) {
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
}

void ObjectHost::workDone() {
    ++handled_;
    reportIfIdle();
}

bool ObjectHost::idle() const {
    // A running job keeps its thread, even when this comes from a message
    // loop the upload lets run.
    return service_ == nullptr || (!service_->jobRunning() && !service_->jobQueued() && directCalls_ == 0);
}

void ObjectHost::reportIfIdle() {
    if (idle() && report_) {
        report_(handled_);
    }
}
