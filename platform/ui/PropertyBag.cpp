/*
 * Keeps named values in an ordered dictionary, leaving out those equal to their default, and turns
 * the whole bag into bytes and back. The byte form is a magic number, a format version and an
 * entry count, then name and value pairs in key order; toBytes() and fromBytes() must change
 * together.
 */
#include "platform/ui/PropertyBag.h"

#include <QDataStream>
#include <QIODevice>

namespace platform::ui {
namespace {
constexpr quint32 BagMagic = 0x5A425047; // "ZBPG"
constexpr quint32 BagVersion = 1;
} // namespace

QVariant PropertyBag::ReadProperty(const QString& name, const QVariant& defaultValue) const {
    if (const QVariant* v = values_.find(name)) {
        return *v;
    }
    return defaultValue;
}

void PropertyBag::WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue) {
    // Without a valid default each valid value is stored, since there is nothing to compare it
    // with.
    if (!value.isValid() || (defaultValue.isValid() && value == defaultValue)) {
        values_.Remove(name);
        return;
    }
    values_.Set(name, value);
}

QByteArray PropertyBag::toBytes() const {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << BagMagic << BagVersion << quint32(values_.Count());
    for (const QString& name : values_.Keys()) {
        out << name << values_.Item(name);
    }
    return bytes;
}

PropertyBag PropertyBag::fromBytes(const QByteArray& bytes) {
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    quint32 version = 0;
    quint32 count = 0;
    in >> magic >> version >> count;
    PropertyBag bag;
    if (in.status() != QDataStream::Ok || magic != BagMagic || version != BagVersion) {
        return bag;
    }
    // A count larger than the entries present fails on the first read past the end, and the
    // entries read so far are then dropped as well.
    for (quint32 i = 0; i < count; ++i) {
        QString name;
        QVariant value;
        in >> name >> value;
        if (in.status() != QDataStream::Ok) {
            return PropertyBag{};
        }
        bag.values_.Set(name, value);
    }
    return bag;
}

} // namespace platform::ui
