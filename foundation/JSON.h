#pragma once

#include "platform/core/OrderedDictionary.h"
#include "platform/core/Variant.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <memory>

// The lenient JSON reader for the services' replies.
//
// The value tree, as ReadJson hands it out and as callers walk it:
//   object     JSON::Dictionary, members in reading order, keys compared
//              exactly (case-sensitive)
//   array      JSON::List, elements in reading order, indexed from 1
//   string     QString
//   number     int (32-bit) unless its text holds ".", "e" or "E": then
//              double ("." is the decimal point under every locale)
//   true/false bool
//   null       platform::Null() (platform::isNull)
//   unreadable an invalid QVariant, the Empty value (platform::isEmpty)
// Dictionaries and lists are shared references, as the objects of the
// original component model are: copying a QVariant that holds one copies the
// reference, not the tree. asDictionary and asList give the reference held by
// a value, or null when the value holds something else.
//
// Nesting is bounded (MaxDepth): a container that would lie deeper fails to
// be read, which ends the container around it like any failed value.
namespace JSON {

using DictionaryData = platform::OrderedDictionary<QVariant>;
using ListData = platform::OneBasedList<QVariant>;
using Dictionary = std::shared_ptr<DictionaryData>;
using List = std::shared_ptr<ListData>;

inline constexpr int MaxDepth = 512;

// Reads an object or an array from the text's first significant character
// (after blanks, tabs, line breaks, parentheses and comments). Anything else
// gives the Empty value ("no object"). Never raises: malformed input gives an
// empty or partial tree. Text after the first complete value is ignored.
[[nodiscard]] QVariant ReadJson(const QString& text);

[[nodiscard]] Dictionary asDictionary(const QVariant& value);
[[nodiscard]] List asList(const QVariant& value);

} // namespace JSON

Q_DECLARE_METATYPE(JSON::Dictionary)
Q_DECLARE_METATYPE(JSON::List)
