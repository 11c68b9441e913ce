/*
 * Keeps a fixed table of guarded address ranges and a SIGBUS handler that looks faulting addresses
 * up in it. guardMapping installs the handler on first use and claims a slot; a fault inside a
 * claimed range gets a page of zeros mapped over the failing one and marks the slot, which
 * mappingDamaged then reports. Faults elsewhere go on to the previous handler or the default
 * action. A slot has to be given back through unguardMapping before its range is unmapped, and its
 * damage mark is lost at that point.
 */
#include "platform/gdiplus/MappedFileGuard.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

namespace platform::gdiplus::detail {
namespace {

// The handler reads these without locks: a slot is published by its start
// (written last) and withdrawn by clearing the start first.
struct Slot {
    std::atomic<bool> used{false};
    std::atomic<std::uintptr_t> start{0};
    std::atomic<std::size_t> length{0};
    std::atomic<bool> damaged{false};
};

constexpr int kSlots = 32;
Slot g_slots[kSlots];
struct sigaction g_previous {};
std::uintptr_t g_pageSize = 4096;

Slot* slotHolding(std::uintptr_t address) {
    for (Slot& s : g_slots) {
        const std::uintptr_t start = s.start.load(std::memory_order_acquire);
        const std::size_t length = s.length.load(std::memory_order_acquire);
        // Subtracting the start, instead of adding the length to it, cannot wrap round: with start
        // 0x1000 and length 0x2000, address 0x2fff is inside and 0x3000 is not.
        if (start != 0 && address >= start && address - start < length) {
            return &s;
        }
    }
    return nullptr;
}

void onBusError(int signal, siginfo_t* info, void* context) {
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    if (Slot* s = slotHolding(address)) {
        // MAP_FIXED needs a page-aligned address: with 4096-byte pages 0x5abc becomes 0x5000. The
        // mask relies on the page size being a power of two.
        void* page = reinterpret_cast<void*>(address & ~(g_pageSize - 1));
        if (::mmap(page, g_pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
            MAP_FAILED) {
            s->damaged.store(true, std::memory_order_release);
            return; // the read is repeated and finds zeros
        }
    }
    // Not a page of ours: what would have happened without this handler.
    if ((g_previous.sa_flags & SA_SIGINFO) && g_previous.sa_sigaction != nullptr) {
        g_previous.sa_sigaction(signal, info, context);
        return;
    }
    if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(signal);
        return;
    }
    ::signal(signal, SIG_DFL); // the repeated access now ends the process
}

void installHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The page size is settled before the handler goes in, because the handler masks addresses
        // with it.
        const long page = ::sysconf(_SC_PAGESIZE);
        if (page > 0) {
            g_pageSize = std::uintptr_t(page);
        }
        struct sigaction action {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &g_previous);
    });
}

} // namespace

int guardMapping(const void* start, std::size_t length) {
    if (start == nullptr || length == 0) {
        return -1;
    }
    installHandler();
    for (int i = 0; i < kSlots; ++i) {
        bool expected = false;
        // The exchange lets one thread alone win a free slot, so the stores below have no rival
        // writer.
        if (g_slots[i].used.compare_exchange_strong(expected, true)) {
            g_slots[i].damaged.store(false);
            g_slots[i].length.store(length, std::memory_order_release);
            g_slots[i].start.store(reinterpret_cast<std::uintptr_t>(start), std::memory_order_release);
            return i;
        }
    }
    return -1;
}

void unguardMapping(int slot) {
    if (slot < 0 || slot >= kSlots) {
        return;
    }
    g_slots[slot].start.store(0, std::memory_order_release);
    g_slots[slot].length.store(0, std::memory_order_release);
    g_slots[slot].damaged.store(false);
    // Released last, so nobody can claim the slot while its fields are still being cleared.
    g_slots[slot].used.store(false, std::memory_order_release);
}

bool mappingDamaged(const void* address) {
    const Slot* s = slotHolding(reinterpret_cast<std::uintptr_t>(address));
    return s != nullptr && s->damaged.load(std::memory_order_acquire);
}

} // namespace platform::gdiplus::detail
