/*
 * Registers a factory for each of two classes under its ProgID; every factory call makes a new
 * object, so separately created hs1 objects never share an HMAC key.
 */
#include "upload_server/hs1.h"

#include "foundation/cStringBuilder.h"
#include "platform/com/ClassRegistry.h"

#include <memory>

namespace upload_server {

void registerHs1AndStringBuilder() {
    platform::com::registerClass<hs1>(QStringLiteral("ZembraCom.hs1"),
                                      [] { return std::make_shared<hs1>(); });
    platform::com::registerClass<cStringBuilder>(QStringLiteral("ZembraCom.cStringBuilder"),
                                                 [] { return std::make_shared<cStringBuilder>(); });
}

} // namespace upload_server
