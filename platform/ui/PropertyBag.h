#pragma once

#include "platform/core/OrderedDictionary.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

// The store in which a window keeps its controls' settings, one bag per
// control: named values in the order they were written. A value equal to its
// default is not stored, and reading a name that is absent gives the default
// the reader names, so a bag holds only what differs from a fresh control.
namespace platform::ui {

class PropertyBag {
public:
    // The stored value, or defaultValue when the name is absent.
    [[nodiscard]] QVariant ReadProperty(const QString& name, const QVariant& defaultValue = {}) const;

    // Stores value under name; a value equal to defaultValue, or no value at
    // all (an empty picture), removes the name instead, so a later read gives
    // the default.
    void WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue = {});

    [[nodiscard]] bool Contains(const QString& name) const { return values_.Exists(name); }
    [[nodiscard]] QList<QString> Names() const { return values_.Keys(); }
    [[nodiscard]] qsizetype Count() const { return values_.Count(); }

    // The bag as bytes and back, so that a window can keep its controls'
    // settings in a file. Values travel in QDataStream's form (text, numbers,
    // fonts, pictures). Bytes that do not form a bag give an empty bag.
    [[nodiscard]] QByteArray toBytes() const;
    [[nodiscard]] static PropertyBag fromBytes(const QByteArray& bytes);

private:
    OrderedDictionary<QVariant> values_;
};

} // namespace platform::ui
