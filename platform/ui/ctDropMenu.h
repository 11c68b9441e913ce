#pragma once

#include <QColor>
#include <QMenu>
#include <QPoint>
#include <QString>

// The pop-up menu: items with a caption and a picture from the menu's
// picture list, drawn flat in the menu's six colours, raising ItemClick with
// the chosen item's index (items count from 1 in the order they were added)
// once the menu has closed.
namespace platform::ui {

class ctImage;

class ctDropMenu final : public QMenu {
    Q_OBJECT
public:
    explicit ctDropMenu(QWidget* parent = nullptr);

    // Removes every item.
    void Clear();
    // Adds an item at the end with the picture of this index of the picture
    // list (0 or an index the list does not hold: no picture); returns the
    // item's index.
    int AddItem(const QString& caption, int pictureIndex = 0);
    [[nodiscard]] int ItemCount() const { return int(actions().size()); }
    // The caption of the item at this index; RuntimeError 9 out of range.
    [[nodiscard]] QString ItemCaption(int index) const;

    // The picture list the items' picture indexes name (kept, not owned).
    void setPictures(const ctImage* pictures) { pictures_ = pictures; }

    // The menu's typeface by name and size; "Calibri" is Carlito here.
    void SetFont(const QString& name, double pointSize);

    // The six colours: the items' panel, the picture column beside them, the
    // chosen item's fill and its border, the menu's border and the text.
    [[nodiscard]] QColor BackColor() const { return back_; }
    void setBackColor(const QColor& c);
    [[nodiscard]] QColor PictureColumnColor() const { return column_; }
    void setPictureColumnColor(const QColor& c);
    [[nodiscard]] QColor SelectedBackColor() const { return selected_; }
    void setSelectedBackColor(const QColor& c);
    [[nodiscard]] QColor SelectedBorderColor() const { return selectedBorder_; }
    void setSelectedBorderColor(const QColor& c);
    [[nodiscard]] QColor BorderColor() const { return border_; }
    void setBorderColor(const QColor& c);
    [[nodiscard]] QColor ForeColor() const { return fore_; }
    void setForeColor(const QColor& c);

    // Shows the menu at this point of the screen (the mouse pointer by
    // default) and waits until it closes; then raises ItemClick for a chosen
    // item. Returns the chosen index, 0 when the menu closed without a choice.
    int PopUp(const QPoint& at);
    int PopUp();

Q_SIGNALS:
    void ItemClick(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyLook();

    const ctImage* pictures_ = nullptr;
    QColor back_{0xFF, 0xFF, 0xFF};
    QColor column_{0xF6, 0xF6, 0xF6};
    QColor selected_{0xE9, 0xEE, 0xEE};
    QColor selectedBorder_{0xC5, 0xC5, 0xC5};
    QColor border_{0x71, 0x71, 0x71};
    QColor fore_{0x5B, 0x5B, 0x5B};
};

} // namespace platform::ui
