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
    [[nodiscard]] qsizetype Count() const { return entries_.size(); }
    [[nodiscard]] bool Exists(const QString& key) const { return position(key) >= 0; }

    // Adds a new key; an existing key raises error 457.
    void Add(const QString& key, V value) {
        if (!TryAdd(key, std::move(value))) {
            throw RuntimeError(
                errors::KeyAlreadyExists,
                QStringLiteral("This key is already associated with an element of this collection"));
        }
    }

    // Adds a new key and answers true; an existing key is left as it is and
    // the answer is false.
    bool TryAdd(const QString& key, V value) {
        if (indexed_) {
            const qsizetype before = index_.size();
            qsizetype& slot = index_[key];
            if (index_.size() == before) {
                return false;
            }
            slot = entries_.size();
        } else if (position(key) >= 0) {
            return false;
        }
        entries_.append({key, std::move(value)});
        if (!indexed_ && entries_.size() > SmallCount) {
            buildIndex();
        }
        return true;
    }

    // Sets a key's value, adding the key at the end when it is new.
    void Set(const QString& key, V value) {
        if (V* v = find(key)) {
            *v = std::move(value);
        } else {
            Add(key, std::move(value));
        }
    }

    [[nodiscard]] const V* find(const QString& key) const {
        const qsizetype at = position(key);
        return at < 0 ? nullptr : &entries_[at].second;
    }
    [[nodiscard]] V* find(const QString& key) {
        const qsizetype at = position(key);
        return at < 0 ? nullptr : &entries_[at].second;
    }

    // The value of an existing key; a missing key raises error 9.
    [[nodiscard]] const V& Item(const QString& key) const {
        if (const V* v = find(key)) {
            return *v;
        }
        throw RuntimeError(errors::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    }

    bool Remove(const QString& key) {
        const qsizetype at = position(key);
        if (at < 0) {
            return false;
        }
        entries_.removeAt(at);
        if (indexed_) {
            index_.remove(key);
            for (auto& pos : index_) {
                if (pos > at) {
                    --pos;
                }
            }
        }
        return true;
    }

    void RemoveAll() {
        entries_.clear();
        index_.clear();
        indexed_ = false;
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
    // Small dictionaries (most of them) are searched in order; a hash index
    // is kept once they grow past this size.
    static constexpr qsizetype SmallCount = 8;

    [[nodiscard]] qsizetype position(const QString& key) const {
        if (indexed_) {
            auto it = index_.constFind(key);
            return it == index_.cend() ? -1 : *it;
        }
        for (qsizetype i = 0; i < entries_.size(); ++i) {
            if (entries_[i].first == key) {
                return i;
            }
        }
        return -1;
    }

    void buildIndex() {
        index_.reserve(entries_.size() * 2);
        for (qsizetype i = 0; i < entries_.size(); ++i) {
            index_.insert(entries_[i].first, i);
        }
        indexed_ = true;
    }

    QList<std::pair<QString, V>> entries_;
    QHash<QString, qsizetype> index_;
    bool indexed_ = false;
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
