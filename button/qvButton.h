#pragma once

#include "button/clsTooltip.h"
#include "platform/ui/OleColor.h"

#include <QFont>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

namespace platform::ui {
class ctButton;
class ctFrame;
class PropertyBag;
} // namespace platform::ui

// The push button of every window: a frame filled by the skinnable inner
// button (platform::ui::ctButton, whose settings and their meanings this
// control forwards unchanged), plus three things of its own:
//  - Click and DblClick pass only after the latest mouse press on the button
//    was the left button alone, so keyboard activation and DoClick raise
//    nothing until the user has once pressed the button with the mouse;
//  - a tooltip window (clsTooltip) that the host sets at run time through
//    ToolTip, TipStyle, TipIcon and TipTitle;
//  - persistence of every setting in a property bag under the control's keys.
// Every setter reports the change with PropertyChanged(key).
class qvButton final : public QWidget {
    Q_OBJECT

#define ZEMBRA_QV_FORWARD(Type, Name)                                                                        \
public:                                                                                                      \
    [[nodiscard]] Type Name() const;                                                                         \
    void set##Name(Type value);

    ZEMBRA_QV_FORWARD(platform::ui::OleColor, BackColor)
    ZEMBRA_QV_FORWARD(platform::ui::OleColor, ForeColor)
    ZEMBRA_QV_FORWARD(QFont, Font)
    ZEMBRA_QV_FORWARD(std::int32_t, BackStyle)
    ZEMBRA_QV_FORWARD(platform::ui::OleColor, BackColorOver)
    ZEMBRA_QV_FORWARD(platform::ui::OleColor, BackColorTo)
    ZEMBRA_QV_FORWARD(QPixmap, BackImage)
    ZEMBRA_QV_FORWARD(platform::ui::OleColor, BorderColor)
    ZEMBRA_QV_FORWARD(std::int32_t, BorderDown)
    ZEMBRA_QV_FORWARD(std::int32_t, BorderOver)
    ZEMBRA_QV_FORWARD(std::int32_t, BorderType)
    ZEMBRA_QV_FORWARD(bool, Cancel)
    ZEMBRA_QV_FORWARD(QString, Caption)
    ZEMBRA_QV_FORWARD(platform::ui::OleColor, DownColor)
    ZEMBRA_QV_FORWARD(bool, DrawFocus)
    ZEMBRA_QV_FORWARD(bool, EraseBkGnd)
    ZEMBRA_QV_FORWARD(std::int16_t, FillType)
    ZEMBRA_QV_FORWARD(platform::ui::OleColor, FocusBackColor)
    ZEMBRA_QV_FORWARD(platform::ui::OleColor, FocusForeColor)
    ZEMBRA_QV_FORWARD(QFont, FontOver)
    ZEMBRA_QV_FORWARD(platform::ui::OleColor, ForeColorOver)
    ZEMBRA_QV_FORWARD(std::int16_t, ImageXOffset)
    ZEMBRA_QV_FORWARD(std::int16_t, ImageYOffset)
    ZEMBRA_QV_FORWARD(platform::ui::OleColor, LineColorDark)
    ZEMBRA_QV_FORWARD(platform::ui::OleColor, LineColorLight)
    ZEMBRA_QV_FORWARD(bool, MaskBitmap)
    ZEMBRA_QV_FORWARD(platform::ui::OleColor, MaskColor)
    ZEMBRA_QV_FORWARD(QPixmap, MouseIcon)
    ZEMBRA_QV_FORWARD(std::int32_t, MousePointer)
    ZEMBRA_QV_FORWARD(std::int32_t, MultiLine)
    ZEMBRA_QV_FORWARD(bool, OffsetPicture)
    ZEMBRA_QV_FORWARD(std::int32_t, ParentHwnd)
    ZEMBRA_QV_FORWARD(bool, PicOnly)
    ZEMBRA_QV_FORWARD(std::int32_t, PicPosition)
    ZEMBRA_QV_FORWARD(QPixmap, Picture)
    ZEMBRA_QV_FORWARD(QPixmap, PictureDisabled)
    ZEMBRA_QV_FORWARD(QPixmap, PictureDown)
    ZEMBRA_QV_FORWARD(QPixmap, PictureOver)
    ZEMBRA_QV_FORWARD(std::int16_t, PicXOffset)
    ZEMBRA_QV_FORWARD(std::int16_t, PicYOffset)
    ZEMBRA_QV_FORWARD(std::int32_t, RectBottom)
    ZEMBRA_QV_FORWARD(std::int32_t, RectLeft)
    ZEMBRA_QV_FORWARD(std::int32_t, RectRight)
    ZEMBRA_QV_FORWARD(std::int32_t, RectTop)
    ZEMBRA_QV_FORWARD(QString, SoundClick)
    ZEMBRA_QV_FORWARD(QString, SoundOver)
    ZEMBRA_QV_FORWARD(bool, state) // key "State": the inner State (True is up)
    ZEMBRA_QV_FORWARD(std::int32_t, TextAlign)
    ZEMBRA_QV_FORWARD(std::int16_t, TextXOffset)
    ZEMBRA_QV_FORWARD(std::int16_t, TextYOffset)
    ZEMBRA_QV_FORWARD(bool, Toggle)
    ZEMBRA_QV_FORWARD(std::int32_t, WhatsThisHelpID)
    ZEMBRA_QV_FORWARD(bool, Default)
    ZEMBRA_QV_FORWARD(platform::ui::OleColor, DisableColor)
#undef ZEMBRA_QV_FORWARD

public:
    explicit qvButton(QWidget* parent = nullptr);
    ~qvButton() override;

    // Enabled: the inner button's. Enabling with a tooltip text creates the
    // tooltip; disabling destroys its window.
    [[nodiscard]] bool Enabled() const;
    void setEnabled(bool enabled);

    // ToolTip: setting it on an enabled button creates a new tooltip (also
    // for an empty text); on a disabled button it only stores the text.
    [[nodiscard]] QString ToolTip() const {
        return m_ToolTip;
    }
    void setToolTip(const QString& text);

    // Used by the next tooltip creation only.
    [[nodiscard]] ttStyleEnum TipStyle() const {
        return m_TipStyle;
    }
    void setTipStyle(ttStyleEnum style);
    [[nodiscard]] ttIconType TipIcon() const {
        return m_TipIcon;
    }
    void setTipIcon(ttIconType icon);
    [[nodiscard]] QString TipTitle() const {
        return m_TipTitle;
    }
    void setTipTitle(const QString& title);

    // The frame's native window id, read afresh. Writing raises error 382
    // (387 in design mode) and changes nothing.
    [[nodiscard]] WId hWnd();
    [[noreturn]] void setHWnd(WId value);

    // Font.Bold and FontOver.Bold, as the hosts set them at run time.
    void setFontBold(bool bold);
    void setFontOverBold(bool bold);

    void AboutBox();
    // Lets the pressed button finish its repaint before a long action.
    void CheckStatus();
    void DoClick();

    // Persistence in the host window's property bag (InitProperties for a
    // new instance, ReadProperties at load, WriteProperties at save).
    void InitProperties();
    void ReadProperties(const platform::ui::PropertyBag& bag);
    void WriteProperties(platform::ui::PropertyBag& bag) const;

    // The host's mode: true while a designer edits the window (the program
    // itself always runs; only hWnd's error number depends on it).
    void setDesignMode(bool designMode) {
        designMode_ = designMode;
    }
    [[nodiscard]] bool designMode() const {
        return designMode_;
    }

    // The composition and the live tooltip, for hosts that place the
    // control and for tests.
    [[nodiscard]] platform::ui::ctFrame* frame() const {
        return frame_;
    }
    [[nodiscard]] platform::ui::ctButton* button() const {
        return button_;
    }
    [[nodiscard]] clsTooltip* tooltip() const {
        return m_Tooltip.get();
    }

    [[nodiscard]] QSize sizeHint() const override;

Q_SIGNALS:
    void Click();
    void DblClick();
    void KeyDown(std::int16_t& KeyCode, std::int16_t Shift);
    void KeyPress(std::int16_t& KeyAscii);
    void KeyUp(std::int16_t& KeyCode, std::int16_t Shift);
    void MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y);
    void MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y);
    void MouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y);
    void MouseOn();
    void Validate(bool& Cancel); // never raised
    void PropertyChanged(const QString& key);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void createTooltip();
    [[nodiscard]] QFont ambientFont() const;

    platform::ui::ctFrame* frame_;
    platform::ui::ctButton* button_;
    bool m_LeftDown = false;
    QString m_ToolTip;
    std::unique_ptr<clsTooltip> m_Tooltip;
    ttStyleEnum m_TipStyle = TTStandard;
    ttIconType m_TipIcon = TTNoIcon;
    QString m_TipTitle;
    WId m_hWnd = 0;
    bool designMode_ = false;
};

// Registers the ProgID "qvButtonCtl.qvButton" with the class registry. The
// library does so when it is loaded; calling it again changes nothing.
void registerqvButtonClasses();
