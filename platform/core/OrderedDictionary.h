#pragma once

#include "platform/core/RuntimeError.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace platform {

// The keyed collection the system's code uses everywhere: lookups by key,
// iteration in the order the keys were first added. Keys compare exactly
// (case-sensitive). Removing keeps the order of the others.
template <class V> class OrderedDictionary {
public:
    [[nodiscard]] qsizetype Count() const { return index_.size(); }
    [[nodiscard]] bool Exists(const QString& key) const { return index_.contains(key); }

    // Adds a new key; an existing key raises error 457.
    void Add(const QString& key, V value) {
        if (index_.contains(key)) {
            throw RuntimeError(
                errors::KeyAlreadyExists,
                QStringLiteral("This key is already associated with an element of this collection"));
        }
        index_.insert(key, entries_.size());
        entries_.append({key, std::move(value)});
    }

    // Sets a key's value, adding the key at the end when it is new.
    void Set(const QString& key, V value) {
        if (auto it = index_.constFind(key); it != index_.cend()) {
            entries_[*it].second = std::move(value);
        } else {
            Add(key, std::move(value));
        }
    }

    [[nodiscard]] const V* find(const QString& key) const {
        auto it = index_.constFind(key);
        return it == index_.cend() ? nullptr : &entries_[*it].second;
    }
    [[nodiscard]] V* find(const QString& key) {
        auto it = index_.constFind(key);
        return it == index_.cend() ? nullptr : &entries_[*it].second;
    }

    // The value of an existing key; a missing key raises error 9.
    [[nodiscard]] const V& Item(const QString& key) const {
        if (const V* v = find(key)) {
            return *v;
        }
        throw RuntimeError(errors::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    }

    bool Remove(const QString& key) {
        auto it = index_.constFind(key);
        if (it == index_.cend()) {
            return false;
        }
        const qsizetype at = *it;
        entries_.removeAt(at);
        index_.erase(it);
        for (auto& pos : index_) {
            if (pos > at) {
                --pos;
            }
        }
        return true;
    }

    void RemoveAll() {
        entries_.clear();
        index_.clear();
    }

    [[nodiscard]] QList<QString> Keys() const {
        QList<QString> keys;
        keys.reserve(entries_.size());
        for (const auto& e : entries_) {
            keys.append(e.first);
        }
        return keys;
    }

    // Entries in insertion order, 0-based, for range-for.
    [[nodiscard]] const QList<std::pair<QString, V>>& entries() const { return entries_; }

private:
    QList<std::pair<QString, V>> entries_;
    QHash<QString, qsizetype> index_;
};

// A list indexed from 1, as the system's collections are.
template <class V> class OneBasedList {
public:
    [[nodiscard]] qsizetype Count() const { return items_.size(); }
    void Add(V value) { items_.append(std::move(value)); }

    [[nodiscard]] const V& Item(qsizetype index) const {
        if (index < 1 || index > items_.size()) {
            throw RuntimeError(errors::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        }
        return items_[index - 1];
    }
    [[nodiscard]] V& Item(qsizetype index) {
        if (index < 1 || index > items_.size()) {
            throw RuntimeError(errors::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        }
        return items_[index - 1];
    }

    [[nodiscard]] const QList<V>& items() const { return items_; }

private:
    QList<V> items_;
};

} // namespace platform
