/*
 * Gathers the kernel version, processor type and memory size from Qt, sysconf and /proc. Each call
 * reads its source anew, and a memory figure that cannot be read keeps its zero.
 */
#include "platform/shell/SystemInfo.h"

#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <unistd.h>

namespace platform::shell {

std::optional<OsVersionInfo> GetVersionEx() {
    // The third number is optional and trailing text is ignored: "6.8.0-45-generic" gives 6, 8 and
    // 0. For "6.8" the third capture is empty, which toUInt turns into 0.
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)\\.(\\d+)(?:\\.(\\d+))?"));
    const QRegularExpressionMatch m = pattern.match(QSysInfo::kernelVersion());
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    OsVersionInfo v;
    v.dwMajorVersion = m.captured(1).toUInt();
    v.dwMinorVersion = m.captured(2).toUInt();
    v.dwBuildNumber = m.captured(3).toUInt();
    return v;
}

std::uint32_t GetProcessorType() {
    const QString arch = QSysInfo::currentCpuArchitecture();
    if (arch == QLatin1String("x86_64")) {
        return ProcessorType::Amd64;
    }
    if (arch == QLatin1String("i386")) {
        return ProcessorType::Intel386;
    }
    return ProcessorType::Other;
}

MemoryStatus GlobalMemoryStatus() {
    MemoryStatus status;
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    // sysconf answers -1 for an unknown value. Widening before the multiplication keeps the
    // product from overflowing where long has 32 bits.
    if (pageSize > 0 && pages > 0) {
        status.dwTotalPhys = std::uint64_t(pageSize) * std::uint64_t(pages);
    }
    // "Available" is what the kernel could give without swapping (MemAvailable),
    // not merely the free pages.
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (meminfo.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = meminfo.readAll().split('\n');
        for (const QByteArray& line : lines) {
            if (line.startsWith("MemAvailable:")) {
                const QList<QByteArray> parts = line.simplified().split(' ');
                if (parts.size() >= 2) {
                    // The line counts in units of 1024 bytes: "MemAvailable: 2048 kB" splits into
                    // three parts, and the middle one gives 2097152.
                    status.dwAvailPhys = parts[1].toULongLong() * 1024;
                }
                break;
            }
        }
    }
    return status;
}

} // namespace platform::shell
