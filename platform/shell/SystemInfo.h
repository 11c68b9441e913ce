#pragma once

#include <cstdint>
#include <optional>

// What the running system says about itself, for error reports: the
// operating system's version, the processor type and the physical memory.
namespace platform::shell {

struct OsVersionInfo {
    std::uint32_t dwMajorVersion = 0;
    std::uint32_t dwMinorVersion = 0;
    std::uint32_t dwBuildNumber = 0;
};

// The kernel's version (major.minor.patch); none when it cannot be read.
[[nodiscard]] std::optional<OsVersionInfo> GetVersionEx();

// Processor type codes of the system-information call: 386, 486, 586 for the
// 32-bit x86 generations, 8664 for x86-64, 0 for any other processor.
namespace ProcessorType {
inline constexpr std::uint32_t Intel386 = 386;
inline constexpr std::uint32_t Intel486 = 486;
inline constexpr std::uint32_t IntelPentium = 586;
inline constexpr std::uint32_t Amd64 = 8664;
inline constexpr std::uint32_t Other = 0;
} // namespace ProcessorType

[[nodiscard]] std::uint32_t GetProcessorType();

struct MemoryStatus {
    std::uint64_t dwTotalPhys = 0; // bytes
    std::uint64_t dwAvailPhys = 0; // bytes
};

// Total and available physical memory in bytes; zeros when unknown.
[[nodiscard]] MemoryStatus GlobalMemoryStatus();

} // namespace platform::shell
