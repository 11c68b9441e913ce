#pragma once

#include "platform/com/ClassRegistry.h"
#include "timer/clsTicklet.h"

#include <memory>

// Makes clsTicklet creatable by its ProgID in the class registry of the
// process that loads the library. Inline on purpose: the registry belongs to
// the loading program, not to the shared library, so the program registers
// the class as its installation would.
namespace Ticklet {

inline void registerClasses() {
    platform::com::registerClass<clsTicklet>(QString::fromUtf16(ProgId),
                                             [] { return std::make_shared<clsTicklet>(); });
}

} // namespace Ticklet
