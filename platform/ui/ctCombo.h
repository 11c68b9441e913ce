#pragma once

#include <QComboBox>
#include <QString>
#include <cstdint>

// The drop-down list: entries with a text and a whole-number item data each,
// indexed from 0; ListIndex -1 means no entry is chosen. Change is raised
// only when the user chooses an entry (with the mouse or the keyboard), never
// when code sets ListIndex, fills or clears the list.
namespace platform::ui {

class ctCombo final : public QComboBox {
    Q_OBJECT
public:
    explicit ctCombo(QWidget* parent = nullptr);

    void AddItem(const QString& text);
    void Clear();
    [[nodiscard]] int ListCount() const { return count(); }
    [[nodiscard]] int ListIndex() const { return currentIndex(); }
    // Selects the entry (-1: none). Raises RuntimeError 380 for an index
    // outside -1 … ListCount - 1.
    void setListIndex(int index);
    // The entry's text and data; RuntimeError 381 for an index out of range.
    [[nodiscard]] QString List(int index) const;
    [[nodiscard]] std::int32_t ItemData(int index) const;
    void setItemData(int index, std::int32_t data);
    // The chosen entry's text ("" when none).
    [[nodiscard]] QString Text() const { return currentText(); }
    // The entry that was shown before the user's latest choice: while Change
    // runs, the one the choice replaced (the chosen index itself when the
    // user picked the entry already shown).
    [[nodiscard]] int PreviousIndex() const { return previous_; }

Q_SIGNALS:
    // The user chose the entry at this index.
    void Change(int index);

private:
    void checkIndex(int index) const;
    // Code changed the list: what it shows now is what a later choice replaces.
    void settle() { previous_ = shown_ = currentIndex(); }

    int shown_ = -1;    // the entry shown when the user last chose or code last set it
    int previous_ = -1; // the entry shown before that choice
};

} // namespace platform::ui
