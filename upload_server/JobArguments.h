#pragma once

#include <QString>
#include <QVariantList>
#include <cstdint>

// The conversions a job's tick applies to its queued arguments: text for
// every argument but the upload size, a 32-bit whole number for the size.
// A missing argument raises error 9, a value that does not convert error 13
// (or 6 when a number is out of range, 94 for Null); the tick then ends
// without uploading.
namespace JobArguments {

[[nodiscard]] QString argText(const QVariantList& args, qsizetype index);
[[nodiscard]] std::int32_t argLong(const QVariantList& args, qsizetype index);

// A value as D-Bus hands it over: variants inside variants are unwrapped.
[[nodiscard]] QVariant plainValue(const QVariant& value);

} // namespace JobArguments
