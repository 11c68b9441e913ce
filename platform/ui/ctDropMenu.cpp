/*
 * Turns QMenu into a flat pop-up whose items are known by their 1-based position. AddItem stores
 * that position in the action, and PopUp reads it back after the blocking exec to raise ItemClick.
 * The look has two halves: paintEvent fills the panel and the picture column, while the style
 * sheet built by applyLook draws the border, the items and the selection over them. The picture
 * list must be set before items that use it are added.
 */
#include "platform/ui/ctDropMenu.h"

#include "platform/core/RuntimeError.h"
#include "platform/ui/DialogStyle.h"
#include "platform/ui/ModalShow.h"
#include "platform/ui/ctImage.h"

#include <QCursor>
#include <QPainter>

namespace platform::ui {
namespace {

// Width of the picture column, in pixels from the menu's left edge.
constexpr int PictureColumnWidth = 33;

QString css(const QColor& c) {
    return c.name(QColor::HexRgb);
}

} // namespace

ctDropMenu::ctDropMenu(QWidget* parent) : QMenu(parent) {
    setFont(DialogFont(10));
    applyLook();
}

void ctDropMenu::Clear() {
    clear();
}

int ctDropMenu::AddItem(const QString& caption, int pictureIndex) {
    QAction* action = addAction(caption);
    // Counted after addAction, so the first item gets 1 and 0 stays free to mean no choice in
    // PopUp.
    const int index = ItemCount();
    action->setData(index);
    // Checking the range here leaves the item without an icon where Item would throw. A picture
    // stored as a drawing is drawn now, not when the menu opens.
    if (pictures_ != nullptr && pictureIndex >= 1 && pictureIndex <= pictures_->Count()) {
        action->setIcon(QIcon(pictures_->Item(pictureIndex)));
    }
    return index;
}

QString ctDropMenu::ItemCaption(int index) const {
    const QList<QAction*> items = actions();
    if (index < 1 || index > items.size()) {
        throw RuntimeError(errors::SubscriptOutOfRange, QStringLiteral("Subscript out of range"),
                           QStringLiteral("ctDropMenu"));
    }
    return items[index - 1]->text();
}

void ctDropMenu::SetFont(const QString& name, double pointSize) {
    // Both names lead to DialogFont, in upper or lower case; any other name is left to Qt's font
    // matching.
    if (name.compare(QStringLiteral("Calibri"), Qt::CaseInsensitive) == 0 ||
        name.compare(QStringLiteral("Carlito"), Qt::CaseInsensitive) == 0) {
        setFont(DialogFont(pointSize));
        return;
    }
    QFont font(name);
    font.setPointSizeF(pointSize);
    setFont(font);
}

// Each setter rebuilds the whole style sheet, so a colour set after construction takes effect at
// once.
#define ZEMBRA_MENU_COLOUR(Name, member)                                                                     \
    void ctDropMenu::set##Name(const QColor& c) {                                                            \
        member = c;                                                                                          \
        applyLook();                                                                                         \
    }
ZEMBRA_MENU_COLOUR(BackColor, back_)
ZEMBRA_MENU_COLOUR(PictureColumnColor, column_)
ZEMBRA_MENU_COLOUR(SelectedBackColor, selected_)
ZEMBRA_MENU_COLOUR(SelectedBorderColor, selectedBorder_)
ZEMBRA_MENU_COLOUR(BorderColor, border_)
ZEMBRA_MENU_COLOUR(ForeColor, fore_)
#undef ZEMBRA_MENU_COLOUR

void ctDropMenu::applyLook() {
    // The panel and the picture column are painted beneath the items (see
    // paintEvent); the style sheet draws the border, the items and the
    // chosen item.
    setStyleSheet(
        QStringLiteral("QMenu { background: transparent; border: 1px solid %1; padding: 3px 0px; }"
                       "QMenu::item { color: %2; background: transparent; border: 1px solid "
                       "transparent; padding: 5px 28px 5px 12px; margin: 0px 2px; }"
                       "QMenu::item:selected { background: %3; border: 1px solid %4; color: %2; }"
                       "QMenu::item:disabled { color: %4; }"
                       "QMenu::icon { left: 8px; }"
                       "QMenu::separator { height: 1px; background: %4; margin: 3px 4px 3px %5px; }")
            .arg(css(border_), css(fore_), css(selected_), css(selectedBorder_))
            .arg(PictureColumnWidth + 4));
    // The panel and column colours are not part of the style sheet, so a change to them needs this
    // repaint request.
    update();
}

void ctDropMenu::paintEvent(QPaintEvent* event) {
    {
        // The inner block ends this painter before QMenu opens its own, as a widget takes one
        // active painter at a time. The fills come first because the style sheet's backgrounds are
        // transparent.
        QPainter p(this);
        p.fillRect(rect(), back_);
        p.fillRect(QRect(1, 1, PictureColumnWidth, height() - 2), column_);
    }
    QMenu::paintEvent(event);
}

int ctDropMenu::PopUp() {
    return PopUp(QCursor::pos());
}

int ctDropMenu::PopUp(const QPoint& at) {
    // Tests answer the menu as they answer any modal window.
    PresentModal(this);
    QAction* chosen = exec(at);
    // The pointer is compared with the current actions before it is read, so an action that is not
    // in this menu counts as no choice.
    if (chosen == nullptr || !actions().contains(chosen)) {
        return 0;
    }
    const int index = chosen->data().toInt();
    Q_EMIT ItemClick(index);
    return index;
}

} // namespace platform::ui
