#pragma once

#include "platform/core/RuntimeError.h"

#include <QString>
#include <functional>
#include <memory>
#include <typeindex>

// In-process classes created by ProgID, as COM's class registry offers them.
// A library registers a factory under its ProgID; callers create objects by
// name and hold them as counted references (std::shared_ptr).
namespace platform::com {

using Factory = std::function<std::shared_ptr<void>()>;

void registerClassFactory(const QString& progId, std::type_index type, Factory factory);
[[nodiscard]] bool isClassRegistered(const QString& progId);

// Creates an object of a registered class; an unknown ProgID raises error 429
// and a class of another type than asked raises error 13.
[[nodiscard]] std::shared_ptr<void> createRegisteredObject(const QString& progId, std::type_index type);

template <class T> void registerClass(const QString& progId, std::function<std::shared_ptr<T>()> factory) {
    registerClassFactory(progId, std::type_index(typeid(T)),
                         [f = std::move(factory)]() -> std::shared_ptr<void> { return f(); });
}

template <class T> [[nodiscard]] std::shared_ptr<T> CreateObject(const QString& progId) {
    return std::static_pointer_cast<T>(createRegisteredObject(progId, std::type_index(typeid(T))));
}

} // namespace platform::com
