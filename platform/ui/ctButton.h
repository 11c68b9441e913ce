#pragma once

#include "platform/ui/OleColor.h"

#include <QFont>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <cstdint>

// The skinnable push button that draws everything a button shows: its fill
// (solid or gradient), hover and pressed colours, borders, pictures, caption,
// focus and disabled looks. Every setting is a plain stored value that takes
// effect at the next paint.
//
// The enumerated settings mean:
//   BackStyle     0 transparent (no fill, pictures and caption only), 1 filled.
//   FillType      0 solid BackColor; 1 left-to-right gradient BackColor ->
//                 BackColorTo; 2 top-to-bottom gradient; 3 diagonal gradient
//                 (top-left to bottom-right); 4 band: BackColorTo at the top
//                 and bottom edges, BackColor across the middle.
//   BorderType,   the border of the normal, hovered and pressed looks:
//   BorderOver,   0 none; 1 square 1-pixel line in BorderColor; 2 the same
//   BorderDown    line with 3-pixel rounded corners; 3 rounded and sunken (an
//                 inner LineColorDark shade along the top edge); 4 rounded and
//                 raised (an inner LineColorLight sheen along the top edge);
//                 other values draw as 2.
//   PicPosition   where the picture sits against the caption: 0 left, 1 right,
//                 2 below, 3 above, 4 centred behind the caption.
//   TextAlign     the caption (with its picture) across the button: 0 left,
//                 1 right, 2 centred; always centred from top to bottom.
//   MultiLine     0 one line, cut with "..." when too long; 1 wrapped at
//                 word boundaries.
//   MousePointer  0 the parent's pointer, 1 arrow, 2 cross, 3 text beam,
//                 5 and 15 move, 6 to 9 the four resize pointers, 10 up
//                 arrow, 11 wait, 12 forbidden, 13 arrow with wait, 14 arrow
//                 with question mark, 16 pointing hand, 99 MouseIcon.
// Colours set to -1 (OleColorNone) mean: BackColorOver a slightly lighter
// fill, DownColor a slightly darker fill, ForeColorOver ForeColor, and
// FocusBackColor / FocusForeColor no change while focused. The disabled look
// draws a greyed fill and the caption in DisableColor; a missing
// PictureDisabled is the picture in grey. RectLeft/Top/Right/Bottom are
// insets in pixels of the area the caption and picture are laid out in;
// PicX/YOffset, TextX/YOffset and ImageX/YOffset move the picture, the caption
// and BackImage by that many pixels; OffsetPicture moves picture and caption
// one pixel right and down while pressed. With Toggle each click flips State
// (True is up) and a button whose State is False looks pressed. SoundClick,
// SoundOver, EraseBkGnd, ParentHwnd and WhatsThisHelpID are kept for their
// host; the parent's background is always composed beneath the button.
//
// Events: a left press and release on the button, Enter while focused, the
// release of Space, the caption's Alt mnemonic, Enter anywhere in the window
// for the Default button, Esc for the Cancel button and DoClick() all raise
// Click; mouse and key events carry the Button/Shift masks (1 left or Shift,
// 2 right or Ctrl, 4 middle or Alt), positions in twips and the virtual key
// codes of the system's code; a handler that sets KeyCode or KeyAscii to 0
// cancels the key. MouseOn is raised when the pointer comes onto the button.
namespace platform::ui {

#define ZEMBRA_CT_PROPERTY(Type, Name, Default)                                                              \
public:                                                                                                      \
    [[nodiscard]] Type Name() const {                                                                        \
        return m_##Name;                                                                                     \
    }                                                                                                        \
    void set##Name(Type value) {                                                                             \
        m_##Name = value;                                                                                    \
        update();                                                                                            \
    }                                                                                                        \
                                                                                                             \
private:                                                                                                     \
    Type m_##Name = Default;

class ctButton final : public QWidget {
    Q_OBJECT

    ZEMBRA_CT_PROPERTY(OleColor, BackColor, SystemColor::ButtonFace)
    ZEMBRA_CT_PROPERTY(OleColor, ForeColor, SystemColor::ButtonText)
    ZEMBRA_CT_PROPERTY(std::int32_t, BackStyle, 1)
    ZEMBRA_CT_PROPERTY(OleColor, BackColorOver, OleColorNone)
    ZEMBRA_CT_PROPERTY(OleColor, BackColorTo, 0xFFFFFF)
    ZEMBRA_CT_PROPERTY(QPixmap, BackImage, {})
    ZEMBRA_CT_PROPERTY(OleColor, BorderColor, 0)
    ZEMBRA_CT_PROPERTY(std::int32_t, BorderDown, 3)
    ZEMBRA_CT_PROPERTY(std::int32_t, BorderOver, 4)
    ZEMBRA_CT_PROPERTY(std::int32_t, BorderType, 2)
    ZEMBRA_CT_PROPERTY(OleColor, DownColor, OleColorNone)
    ZEMBRA_CT_PROPERTY(bool, DrawFocus, false)
    ZEMBRA_CT_PROPERTY(bool, EraseBkGnd, true)
    ZEMBRA_CT_PROPERTY(std::int16_t, FillType, 0)
    ZEMBRA_CT_PROPERTY(OleColor, FocusBackColor, OleColorNone)
    ZEMBRA_CT_PROPERTY(OleColor, FocusForeColor, OleColorNone)
    ZEMBRA_CT_PROPERTY(OleColor, ForeColorOver, OleColorNone)
    ZEMBRA_CT_PROPERTY(std::int16_t, ImageXOffset, 0)
    ZEMBRA_CT_PROPERTY(std::int16_t, ImageYOffset, 0)
    ZEMBRA_CT_PROPERTY(OleColor, LineColorDark, SystemColor::ButtonShadow)
    ZEMBRA_CT_PROPERTY(OleColor, LineColorLight, SystemColor::HighlightText)
    ZEMBRA_CT_PROPERTY(bool, MaskBitmap, false)
    ZEMBRA_CT_PROPERTY(OleColor, MaskColor, 0xFF0000)
    ZEMBRA_CT_PROPERTY(std::int32_t, MultiLine, 0)
    ZEMBRA_CT_PROPERTY(bool, OffsetPicture, true)
    ZEMBRA_CT_PROPERTY(std::int32_t, ParentHwnd, 0)
    ZEMBRA_CT_PROPERTY(bool, PicOnly, false)
    ZEMBRA_CT_PROPERTY(std::int32_t, PicPosition, 3)
    ZEMBRA_CT_PROPERTY(QPixmap, Picture, {})
    ZEMBRA_CT_PROPERTY(QPixmap, PictureDisabled, {})
    ZEMBRA_CT_PROPERTY(QPixmap, PictureDown, {})
    ZEMBRA_CT_PROPERTY(QPixmap, PictureOver, {})
    ZEMBRA_CT_PROPERTY(std::int16_t, PicXOffset, 0)
    ZEMBRA_CT_PROPERTY(std::int16_t, PicYOffset, 0)
    ZEMBRA_CT_PROPERTY(std::int32_t, RectBottom, 0)
    ZEMBRA_CT_PROPERTY(std::int32_t, RectLeft, 0)
    ZEMBRA_CT_PROPERTY(std::int32_t, RectRight, 0)
    ZEMBRA_CT_PROPERTY(std::int32_t, RectTop, 0)
    ZEMBRA_CT_PROPERTY(QString, SoundClick, {})
    ZEMBRA_CT_PROPERTY(QString, SoundOver, {})
    ZEMBRA_CT_PROPERTY(bool, State, true)
    ZEMBRA_CT_PROPERTY(std::int32_t, TextAlign, 2)
    ZEMBRA_CT_PROPERTY(std::int16_t, TextXOffset, 0)
    ZEMBRA_CT_PROPERTY(std::int16_t, TextYOffset, 0)
    ZEMBRA_CT_PROPERTY(bool, Toggle, false)
    ZEMBRA_CT_PROPERTY(std::int32_t, WhatsThisHelpID, 0)
    ZEMBRA_CT_PROPERTY(OleColor, DisableColor, 0x808080)

public:
    explicit ctButton(QWidget* parent = nullptr);

    [[nodiscard]] QString Caption() const { return caption_; }
    void setCaption(const QString& caption);

    [[nodiscard]] QFont Font() const { return font_; }
    void setFont(const QFont& font);
    [[nodiscard]] QFont FontOver() const { return fontOver_; }
    void setFontOver(const QFont& font);

    [[nodiscard]] std::int32_t MousePointer() const { return mousePointer_; }
    void setMousePointer(std::int32_t pointer);
    [[nodiscard]] QPixmap MouseIcon() const { return mouseIcon_; }
    void setMouseIcon(const QPixmap& icon);

    [[nodiscard]] bool Enabled() const { return parentWidget() ? isEnabledTo(parentWidget()) : isEnabled(); }
    void setEnabled(bool enabled) { QWidget::setEnabled(enabled); }

    // Default: Enter anywhere in the window clicks the button (unless another
    // button has the focus). Cancel: Esc anywhere in the window clicks it.
    [[nodiscard]] bool Default() const { return default_; }
    void setDefault(bool value);
    [[nodiscard]] bool Cancel() const { return cancel_; }
    void setCancel(bool value);

    // Raises Click as a click would (Toggle flips State first).
    void DoClick();
    void AboutBox();
    // Paints at once what is pending, so that the button shows its released
    // look while its host runs a long action without returning to the loop.
    void Refresh();

    // The look now shown, for hosts and tests.
    [[nodiscard]] bool isHovered() const { return hover_; }
    [[nodiscard]] bool isDown() const { return down_ || (toggle_down()); }

    [[nodiscard]] QSize sizeHint() const override;

    // Draws the button's look on a painter of the button's size; paintEvent
    // and the look renderer share it.
    void paintLook(QPainter& painter) const;

Q_SIGNALS:
    void Click();
    void DblClick();
    void MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y);
    void MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y);
    void MouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y);
    void KeyDown(std::int16_t& KeyCode, std::int16_t Shift);
    void KeyPress(std::int16_t& KeyAscii);
    void KeyUp(std::int16_t& KeyCode, std::int16_t Shift);
    void MouseOn();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    [[nodiscard]] bool toggle_down() const { return m_Toggle && !m_State; }
    void performClick();
    void regrabShortcuts();

    QString caption_ = QStringLiteral("ctButton1");
    QFont font_;
    QFont fontOver_;
    std::int32_t mousePointer_ = 0;
    QPixmap mouseIcon_;
    bool default_ = false;
    bool cancel_ = false;
    int mnemonicId_ = 0;
    int defaultId_ = 0;
    int defaultEnterId_ = 0;
    int cancelId_ = 0;

    bool hover_ = false;
    bool down_ = false;      // drawn pressed
    bool leftHeld_ = false;  // a left press began on the button
    bool spaceHeld_ = false; // Space is down on the focused button
    bool doubleClick_ = false;
};

#undef ZEMBRA_CT_PROPERTY

} // namespace platform::ui
