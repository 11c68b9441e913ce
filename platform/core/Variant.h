#pragma once

#include <QMetaType>
#include <QVariant>

namespace platform {

// Dynamic values: an invalid QVariant is Empty (never assigned); Null is a
// distinct value of its own type, so "no value" and "null" never mix.
struct NullType {
    friend bool operator==(NullType, NullType) { return true; }
};

} // namespace platform

Q_DECLARE_METATYPE(platform::NullType)

namespace platform {

inline QVariant Null() {
    return QVariant::fromValue(NullType{});
}
inline bool isNull(const QVariant& v) {
    return v.metaType() == QMetaType::fromType<NullType>();
}
inline bool isEmpty(const QVariant& v) {
    return !v.isValid();
}

} // namespace platform
