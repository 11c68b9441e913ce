#pragma once

// Reads of mapped files that cannot fault the process. A page of a mapping
// whose file was cut short by another writer, or whose storage fails, raises
// SIGBUS when it is read; inside a guarded mapping that page is replaced by
// zeros instead, the read goes on, and the mapping is marked damaged, so the
// caller can refuse what it read. Private to the layer.
#include <cstddef>

namespace platform::gdiplus::detail {

// Guards the mapping at [start, start + length); a slot number, or -1 when
// every slot is taken (the caller then reads the file instead).
[[nodiscard]] int guardMapping(const void* start, std::size_t length);
// Stops guarding; called before the mapping goes.
void unguardMapping(int slot);
// True when the guarded mapping holding the address lost a page.
[[nodiscard]] bool mappingDamaged(const void* address);

} // namespace platform::gdiplus::detail
