/*
 * Keeps one process-wide table from ProgID to a factory and the type it makes. Registration fills
 * it, and createRegisteredObject looks the name up, checks the type and runs the factory. One
 * mutex guards each access to the table.
 */
#include "platform/com/ClassRegistry.h"

#include <QHash>
#include <QMutex>

namespace platform::com {
namespace {

struct Entry {
    std::type_index type;
    Factory factory;
};

struct Registry {
    QMutex mutex;
    QHash<QString, Entry> classes;
};

Registry& registry() {
    static Registry r;
    return r;
}

} // namespace

void registerClassFactory(const QString& progId, std::type_index type, Factory factory) {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    // Registering a ProgID again replaces its earlier factory.
    r.classes.insert(progId, Entry{type, std::move(factory)});
}

bool isClassRegistered(const QString& progId) {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    return r.classes.contains(progId);
}

std::shared_ptr<void> createRegisteredObject(const QString& progId, std::type_index type) {
    // Copied out under the lock and run after it is released, so a factory may itself use the
    // registry without deadlocking on the mutex.
    Factory factory;
    {
        Registry& r = registry();
        QMutexLocker lock(&r.mutex);
        auto it = r.classes.constFind(progId);
        if (it == r.classes.cend()) {
            throw RuntimeError(errors::CannotCreateObject,
                               QStringLiteral("ActiveX component can't create object"));
        }
        // CreateObject casts the untyped pointer without a check, so a mismatch has to be stopped
        // here.
        if (it->type != type) {
            throw RuntimeError(errors::TypeMismatch, QStringLiteral("Type mismatch"));
        }
        factory = it->factory;
    }
    std::shared_ptr<void> object = factory();
    if (!object) {
        throw RuntimeError(errors::CannotCreateObject,
                           QStringLiteral("ActiveX component can't create object"));
    }
    return object;
}

} // namespace platform::com
