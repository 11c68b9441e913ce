/*
 * Lifts libdbus's limit on unfreed received bytes, through the raw handle Qt exposes; without a
 * handle it does nothing.
 */
#include "platform/com/ServerConnection.h"

#include <QDBusConnection>
#include <climits>
#include <dbus/dbus.h>

namespace platform::com {

void prepareServerConnection(const QDBusConnection& bus) {
    auto* connection = static_cast<DBusConnection*>(bus.internalPointer());
    if (connection != nullptr) {
        dbus_connection_set_max_received_size(connection, LONG_MAX);
    }
}

} // namespace platform::com
