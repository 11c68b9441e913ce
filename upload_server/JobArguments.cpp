/*
 * Turns loosely typed values from a queued argument list into the text or 32-bit number an upload
 * function needs, following Visual Basic's conversion rules. Both converters take the same path:
 * fetch by index with a bounds check, strip D-Bus wrappers, settle Empty and Null, then choose by
 * the stored type. Failures are thrown as numbered runtime errors and not returned, so a result is
 * always a converted value.
 */
#include "upload_server/JobArguments.h"

#include "platform/core/RuntimeError.h"
#include "platform/core/Variant.h"

#include <QDBusVariant>
#include <QLocale>
#include <cmath>
#include <limits>

namespace JobArguments {
namespace {

constexpr std::int64_t InvalidUseOfNull = 94;

// Marked noreturn so that the switches below can end in a call to it without a return statement
// after it.
[[noreturn]] void typeMismatch() {
    throw platform::RuntimeError(platform::errors::TypeMismatch, QStringLiteral("Type mismatch"));
}
[[noreturn]] void overflow() {
    throw platform::RuntimeError(platform::errors::Overflow, QStringLiteral("Overflow"));
}

// The result refers into args and is valid only while that list lives unchanged.
const QVariant& at(const QVariantList& args, qsizetype index) {
    if (index < 0 || index >= args.size()) {
        throw platform::RuntimeError(platform::errors::SubscriptOutOfRange,
                                     QStringLiteral("Subscript out of range"));
    }
    return args[index];
}

// A whole number from a double, halves to the even neighbour, in range.
std::int32_t roundToLong(double d) {
    // NaN compares false with both limits below and would slip through to the cast, whose result
    // would then be undefined.
    if (!std::isfinite(d)) {
        overflow();
    }
    // Rounding comes before the range test: 2147483647.4 becomes 2147483647 and passes, while
    // 2147483647.5 becomes 2147483648 and overflows. Under the default rounding mode 2.5 gives 2
    // and 3.5 gives 4.
    const double r = std::nearbyint(d);
    if (r < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        r > static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        overflow();
    }
    return static_cast<std::int32_t>(r);
}

} // namespace

QVariant plainValue(const QVariant& value) {
    QVariant v = value;
    while (v.metaType() == QMetaType::fromType<QDBusVariant>()) {
        v = qvariant_cast<QDBusVariant>(v).variant();
    }
    return v;
}

QString argText(const QVariantList& args, qsizetype index) {
    const QVariant v = plainValue(at(args, index));
    if (platform::isEmpty(v)) {
        return {};
    }
    if (platform::isNull(v)) {
        throw platform::RuntimeError(InvalidUseOfNull, QStringLiteral("Invalid use of Null"));
    }
    switch (v.metaType().id()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return v.toString();
    case QMetaType::Double:
        // Fifteen significant digits hide binary noise: the sum of 0.1 and 0.2 is written as 0.3.
        return QString::number(v.toDouble(), 'g', 15);
    default:
        typeMismatch();
    }
}

std::int32_t argLong(const QVariantList& args, qsizetype index) {
    const QVariant v = plainValue(at(args, index));
    if (platform::isEmpty(v)) {
        return 0;
    }
    if (platform::isNull(v)) {
        throw platform::RuntimeError(InvalidUseOfNull, QStringLiteral("Invalid use of Null"));
    }
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        // True is -1 in Visual Basic, with all bits set, and not 1.
        return v.toBool() ? -1 : 0;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return v.toInt();
    case QMetaType::UInt:
    case QMetaType::LongLong: {
        // Widened to 64 bits before the test, so that an unsigned 3000000000 is seen as too large
        // and does not wrap to a negative number.
        const qlonglong n = v.toLongLong();
        if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max()) {
            overflow();
        }
        return static_cast<std::int32_t>(n);
    }
    // Kept apart from the signed types because values above the signed 64-bit maximum would turn
    // negative there. Being unsigned, it needs no lower limit.
    case QMetaType::ULongLong: {
        const qulonglong n = v.toULongLong();
        if (n > static_cast<qulonglong>(std::numeric_limits<std::int32_t>::max())) {
            overflow();
        }
        return static_cast<std::int32_t>(n);
    }
    case QMetaType::Double:
        return roundToLong(v.toDouble());
    case QMetaType::QString: {
        bool ok = false;
        // The C locale fixes the point as decimal sign whatever the user's settings: " 1.5 " is
        // trimmed and rounds to 2. An empty text does not parse and is a type mismatch, unlike an
        // Empty value, which gives 0.
        const double d = QLocale::c().toDouble(v.toString().trimmed(), &ok);
        if (!ok) {
            typeMismatch();
        }
        return roundToLong(d);
    }
    default:
        typeMismatch();
    }
}

} // namespace JobArguments
