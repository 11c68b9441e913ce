#pragma once

#include <QString>
#include <typeindex>

class ServiceObject;

// The classes the upload server makes creatable by ProgID, in the process's
// class registry: the five service classes (as ServiceObject), the classes
// published without a job interface, and the timer component the service
// objects create their timers from.
namespace ServerClasses {

struct ServerClass {
    QString progId;
    std::type_index type;
    [[nodiscard]] bool isService() const;
};

void registerAll();

// The class published under a ProgID, or nullptr for a name the server does
// not publish (exact spelling).
[[nodiscard]] const ServerClass* find(const QString& progId);

} // namespace ServerClasses
