#pragma once

// The proportional set size (PSS) of this process and every process it
// started (the web engine's among them), from /proc/PID/smaps_rollup.
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <map>
#include <unistd.h>

// kB of PSS of one process.
inline long long pssOf(const QString& pid) {
    QFile f(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("Pss:")) {
            return line.mid(4).trimmed().split(' ').first().toLongLong();
        }
    }
    return 0;
}

// PSS of this process and all its descendants, in MB.
inline double treePss() {
    std::multimap<QString, QString> children;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (pid.toLongLong() <= 0) {
            continue;
        }
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() > 1) {
            children.emplace(QString::fromLatin1(fields[1]), pid);
        }
    }
    long long total = 0;
    QStringList pending = {QString::number(::getpid())};
    while (!pending.isEmpty()) {
        const QString pid = pending.takeLast();
        total += pssOf(pid);
        auto [from, to] = children.equal_range(pid);
        for (auto it = from; it != to; ++it) {
            pending.append(it->second);
        }
    }
    return total / 1024.0;
}
