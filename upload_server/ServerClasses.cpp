#include "upload_server/ServerClasses.h"

#include "platform/com/ClassRegistry.h"
#include "timer/TickletRegistration.h"
#include "upload_server/clsDropbox.h"
#include "upload_server/clsFacebook.h"
#include "upload_server/clsFlickr.h"
#include "upload_server/clsGoogle.h"
#include "upload_server/clsSkydrive.h"

#include <QList>
#include <QMutex>

// The classes published without a job interface. Each is registered once its
// class is part of the build; a class added here needs a default constructor.
#include "foundation/cStringBuilder.h"
#include "foundation/hs1.h"

namespace ServerClasses {
namespace {

QList<ServerClass>& published() {
    static QList<ServerClass> classes;
    return classes;
}

// Registered under the base type, not T: ObjectHost compares with typeid(ServiceObject) and then
// casts its untyped pointer to ServiceObject.
template <class T> void publishService(const QString& progId) {
    platform::com::registerClass<ServiceObject>(progId, [] { return std::make_shared<T>(); });
    published().append({progId, std::type_index(typeid(ServiceObject))});
}

// With T's own type the host leaves its service pointer null, so it ignores queued jobs.
template <class T> void publishPlain(const QString& progId) {
    platform::com::registerClass<T>(progId, [] { return std::make_shared<T>(); });
    published().append({progId, std::type_index(typeid(T))});
}

} // namespace

bool ServerClass::isService() const {
    return type == std::type_index(typeid(ServiceObject));
}

void registerAll() {
    static QMutex once;
    QMutexLocker lock(&once);
    // A filled list marks the work as done; the lock makes a second caller wait until the first
    // has finished.
    if (!published().isEmpty()) {
        return;
    }
    // The timer component is not added to the list, so find does not return it.
    Ticklet::registerClasses();
    publishService<clsDropbox>(QStringLiteral("ZembraCom.clsDropbox"));
    publishService<clsGoogle>(QStringLiteral("ZembraCom.clsGoogle"));
    publishService<clsSkydrive>(QStringLiteral("ZembraCom.clsSkydrive"));
    publishService<clsFacebook>(QStringLiteral("ZembraCom.clsFacebook"));
    publishService<clsFlickr>(QStringLiteral("ZembraCom.clsFlickr"));
    // Published without a job interface; no caller uses them.
    publishPlain<hs1>(QStringLiteral("ZembraCom.hs1"));
    publishPlain<cStringBuilder>(QStringLiteral("ZembraCom.cStringBuilder"));
}

// The pointer refers into the list and stays good while nothing is appended. No lock is taken
// here.
const ServerClass* find(const QString& progId) {
    for (const ServerClass& c : published()) {
        if (c.progId == progId) {
            return &c;
        }
    }
    return nullptr;
}

} // namespace ServerClasses
