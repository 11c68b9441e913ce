#include "platform/ui/ctCombo.h"

#include "platform/core/RuntimeError.h"
#include "platform/ui/DialogStyle.h"

#include <QAbstractItemView>
#include <QPalette>

namespace platform::ui {

ctCombo::ctCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    setFont(DialogFont(10));
    setMaxVisibleItems(12);
    // The chosen entry of the open list in the light grey of the program's
    // menus, its text in the dialogs' grey.
    QPalette pal = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Highlight, QColor(0xE9, 0xEE, 0xEE));
        pal.setColor(group, QPalette::HighlightedText, QColor(0x5B, 0x5B, 0x5B));
        pal.setColor(group, QPalette::Text, QColor(0x5B, 0x5B, 0x5B));
        pal.setColor(group, QPalette::ButtonText, QColor(0x5B, 0x5B, 0x5B));
    }
    setPalette(pal);
    view()->setPalette(pal);
    // activated is emitted for the user's choice only; a choice of the entry
    // already shown is still a choice.
    connect(this, &QComboBox::activated, this, [this](int index) {
        previous_ = shown_;
        shown_ = index;
        Q_EMIT Change(index);
    });
}

void ctCombo::AddItem(const QString& text) {
    addItem(text, QVariant(std::int32_t(0)));
    settle();
}

void ctCombo::Clear() {
    clear();
    settle();
}

void ctCombo::checkIndex(int index) const {
    if (index < 0 || index >= count()) {
        throw RuntimeError(381, QStringLiteral("Invalid property array index"), QStringLiteral("ctCombo"));
    }
}

void ctCombo::setListIndex(int index) {
    if (index < -1 || index >= count()) {
        throw RuntimeError(380, QStringLiteral("Invalid property value"), QStringLiteral("ctCombo"));
    }
    setCurrentIndex(index);
    settle();
}

QString ctCombo::List(int index) const {
    checkIndex(index);
    return itemText(index);
}

std::int32_t ctCombo::ItemData(int index) const {
    checkIndex(index);
    return itemData(index).toInt();
}

void ctCombo::setItemData(int index, std::int32_t data) {
    checkIndex(index);
    QComboBox::setItemData(index, QVariant(data));
}

} // namespace platform::ui
