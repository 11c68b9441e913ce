/*
 * Turns Qt's mouse, key, hover and shortcut events into the button's own signals and its pressed
 * look. The handlers share a few flags (down_, leftHeld_, spaceHeld_, doubleClick_, hover_),
 * change them and ask for a repaint, and paintLook reads the result. Mouse release, Enter, Space,
 * shortcuts and DoClick all end in performClick, which raises Click. The window-wide keys are Qt
 * shortcut grabs, so a change of caption, Default or Cancel has to go through regrabShortcuts.
 */
#include "platform/ui/ctButton.h"

#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcutEvent>
#include <QTextLayout>
#include <algorithm>

namespace platform::ui {
namespace {

// An inch has 1440 twips, so 15 to a pixel is the 96 dpi scale: a press at x = 10 is reported as
// 150.
constexpr int TwipsPerPixel = 15;

std::int16_t shiftMask(Qt::KeyboardModifiers m) {
    return std::int16_t((m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
                        (m & Qt::AltModifier ? 4 : 0));
}

// Takes a set of buttons, so it serves both the buttons held during a press or move and the single
// button of a release.
std::int16_t buttonMask(Qt::MouseButtons b) {
    return std::int16_t((b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) |
                        (b & Qt::MiddleButton ? 4 : 0));
}

// The system's virtual key codes for the keys a button sees.
std::int16_t keyCode(const QKeyEvent* e) {
    const int k = e->key();
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) {
        // Qt numbers letters and digits as their ASCII codes, which are also the virtual key
        // codes: A is 65 in both.
        return std::int16_t(k);
    }
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) {
        // The function keys run on from 112, so F5 gives 116 and F24 gives 135.
        return std::int16_t(112 + (k - Qt::Key_F1));
    }
    switch (k) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab, a key of its own; both are the one Tab key here.
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        // 0 stands for a key without a mapping, such as a comma. keyPressEvent compares against
        // the starting code, so such a key doesn't count as cancelled by KeyDown.
        return 0;
    }
}

Qt::CursorShape cursorShape(std::int32_t pointer) {
    switch (pointer) {
    case 2:
        return Qt::CrossCursor;
    case 3:
        return Qt::IBeamCursor;
    case 5:
    case 15:
        return Qt::SizeAllCursor;
    case 6:
        return Qt::SizeBDiagCursor;
    case 7:
        return Qt::SizeVerCursor;
    case 8:
        return Qt::SizeFDiagCursor;
    case 9:
        return Qt::SizeHorCursor;
    case 10:
        return Qt::UpArrowCursor;
    case 11:
        return Qt::WaitCursor;
    case 12:
        return Qt::ForbiddenCursor;
    case 13:
        return Qt::BusyCursor;
    case 14:
        return Qt::WhatsThisCursor;
    case 16:
        return Qt::PointingHandCursor;
    default:
        // Also reached by 99 while no MouseIcon is set.
        return Qt::ArrowCursor;
    }
}

} // namespace

ctButton::ctButton(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends moves only while a button is held, and MouseMove would be silent
    // during plain hovering.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, false);
    // A copy taken once: painting and sizeHint use font_, so a later change of the parent's font
    // doesn't show.
    font_ = QWidget::font();
    fontOver_ = font_;
    setAccessibleName(caption_);
    regrabShortcuts();
}

void ctButton::setCaption(const QString& caption) {
    caption_ = caption;
    setAccessibleName(QString(caption).remove(u'&'));
    regrabShortcuts();
    // The size hint is measured from the caption, so layouts have to ask for it again.
    updateGeometry();
    update();
}

void ctButton::setFont(const QFont& font) {
    font_ = font;
    QWidget::setFont(font);
    updateGeometry();
    update();
}

void ctButton::setFontOver(const QFont& font) {
    fontOver_ = font;
    // No updateGeometry here, because sizeHint measures font_ alone and hovering must not move the
    // layout.
    update();
}

void ctButton::setMousePointer(std::int32_t pointer) {
    mousePointer_ = pointer;
    if (pointer == 0) {
        unsetCursor();
    } else if (pointer == 99 && !mouseIcon_.isNull()) {
        setCursor(QCursor(mouseIcon_));
    } else {
        setCursor(cursorShape(pointer));
    }
}

void ctButton::setMouseIcon(const QPixmap& icon) {
    mouseIcon_ = icon;
    // Applies the pointer again, so pointer 99 and its icon can be set in either order.
    setMousePointer(mousePointer_);
}

void ctButton::setDefault(bool value) {
    default_ = value;
    regrabShortcuts();
}

void ctButton::setCancel(bool value) {
    cancel_ = value;
    regrabShortcuts();
}

// Drops every grab before taking new ones; a grab left behind would keep answering an old mnemonic
// or compete with the new one. An id of 0 means nothing is grabbed.
void ctButton::regrabShortcuts() {
    for (int* id : {&mnemonicId_, &defaultId_, &defaultEnterId_, &cancelId_}) {
        if (*id) {
            releaseShortcut(*id);
            *id = 0;
        }
    }
    // "&Save" yields Alt+S; a caption without a marked letter yields an empty sequence and no
    // grab.
    const QKeySequence mnemonic = QKeySequence::mnemonic(caption_);
    if (!mnemonic.isEmpty()) {
        mnemonicId_ = grabShortcut(mnemonic);
    }
    if (default_) {
        // Qt treats the main Return and the keypad Enter as different keys, so each needs its own
        // grab.
        defaultId_ = grabShortcut(QKeySequence(Qt::Key_Return));
        defaultEnterId_ = grabShortcut(QKeySequence(Qt::Key_Enter));
    }
    if (cancel_) {
        cancelId_ = grabShortcut(QKeySequence(Qt::Key_Escape));
    }
}

void ctButton::DoClick() {
    performClick();
}

void ctButton::performClick() {
    if (m_Toggle) {
        // Flipped before Click is raised, so a handler already reads the new State.
        m_State = !m_State;
        update();
    }
    Q_EMIT Click();
}

void ctButton::AboutBox() {
    MsgBox(QStringLiteral("Command Button\nThe skinned push button of the Zembra window toolkit."),
           MsgBoxStyle::Information, QStringLiteral("About"));
}

void ctButton::Refresh() {
    if (isVisible()) {
        repaint();
    }
}

// Measures the caption without its "&" marks and adds a margin, with 75 x 23 as the least size.
// Text 100 wide in a font 17 high gives 116 x 25; text 40 wide still gives 75. Pictures don't
// count.
QSize ctButton::sizeHint() const {
    const QFontMetrics fm(font_);
    const QString text = QString(caption_).remove(u'&');
    return {std::max(75, fm.horizontalAdvance(text) + 16), std::max(23, fm.height() + 8)};
}

bool ctButton::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        // Enter on the focused button is its own, not the Default button's.
        auto* ke = static_cast<QKeyEvent*>(e);
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) &&
            ke->modifiers() == Qt::NoModifier) {
            // Accepting the override makes Qt deliver the key to keyPressEvent instead of trying
            // the window's shortcuts.
            e->accept();
            return true;
        }
    }
    if (e->type() == QEvent::Shortcut) {
        auto* se = static_cast<QShortcutEvent*>(e);
        if (isEnabled() && isVisible()) {
            // Only the mnemonic moves the focus; the Default and Cancel keys leave it where the
            // user was working.
            if (se->shortcutId() == mnemonicId_) {
                setFocus(Qt::ShortcutFocusReason);
            }
            performClick();
        }
        return true;
    }
    return QWidget::event(e);
}

void ctButton::mousePressEvent(QMouseEvent* e) {
    const std::int16_t buttons = buttonMask(e->buttons());
    if (e->button() == Qt::LeftButton) {
        leftHeld_ = true;
        doubleClick_ = false;
        down_ = true;
        update();
    }
    Q_EMIT MouseDown(buttons, shiftMask(e->modifiers()), float(e->position().x() * TwipsPerPixel),
                     float(e->position().y() * TwipsPerPixel));
}

// Qt replaces the second press of a double click with this event, so the left button gives
// MouseDown, MouseUp, Click, DblClick, MouseUp. The flag set here keeps the second release from
// raising another Click.
void ctButton::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        mousePressEvent(e);
        return;
    }
    leftHeld_ = true;
    doubleClick_ = true;
    down_ = true;
    update();
    Q_EMIT DblClick();
}

void ctButton::mouseMoveEvent(QMouseEvent* e) {
    if (leftHeld_) {
        // While the left button is held, sliding off the button lifts it and sliding back presses
        // it again; leftHeld_ stays set throughout.
        const bool inside = rect().contains(e->position().toPoint());
        if (inside != down_) {
            down_ = inside;
            update();
        }
    }
    Q_EMIT MouseMove(buttonMask(e->buttons()), shiftMask(e->modifiers()),
                     float(e->position().x() * TwipsPerPixel), float(e->position().y() * TwipsPerPixel));
}

void ctButton::mouseReleaseEvent(QMouseEvent* e) {
    bool click = false;
    if (e->button() == Qt::LeftButton && leftHeld_) {
        // Has to be worked out before the flags below are cleared.
        click = down_ && !doubleClick_ && rect().contains(e->position().toPoint());
        leftHeld_ = false;
        down_ = false;
        doubleClick_ = false;
        update();
    }
    // The released button is no longer in buttons(), so button() names it.
    Q_EMIT MouseUp(buttonMask(e->button()), shiftMask(e->modifiers()),
                   float(e->position().x() * TwipsPerPixel), float(e->position().y() * TwipsPerPixel));
    // Click comes last, after MouseUp and with the pressed flags already cleared, so a
    // long-running handler can show the button released.
    if (click) {
        performClick();
    }
}

void ctButton::keyPressEvent(QKeyEvent* e) {
    std::int16_t code = keyCode(e);
    const std::int16_t original = code;
    Q_EMIT KeyDown(code, shiftMask(e->modifiers()));
    // The handler gets the code by reference; only a change from non-zero to 0 cancels, and it
    // also suppresses KeyPress.
    bool cancelled = original != 0 && code == 0;
    if (!cancelled && !e->text().isEmpty()) {
        std::int16_t ascii = std::int16_t(e->text().at(0).unicode());
        const std::int16_t before = ascii;
        Q_EMIT KeyPress(ascii);
        cancelled = before != 0 && ascii == 0;
    }
    // The keypad flag is ignored so that the keypad's Enter counts as unmodified.
    const bool plain = (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (!cancelled && plain && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        performClick();
        return;
    }
    if (!cancelled && plain && e->key() == Qt::Key_Space) {
        // Repeats of a held Space are swallowed; the click waits for the release.
        if (!e->isAutoRepeat()) {
            spaceHeld_ = true;
            down_ = true;
            update();
        }
        return;
    }
    // Space or Enter with a modifier such as Shift ends here too, without a click.
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        return; // cancelled by the host
    }
    QWidget::keyPressEvent(e); // lets Tab, Esc and the rest reach the window
}

void ctButton::keyReleaseEvent(QKeyEvent* e) {
    std::int16_t code = keyCode(e);
    const std::int16_t original = code;
    Q_EMIT KeyUp(code, shiftMask(e->modifiers()));
    // spaceHeld_ ensures that the press began here: a Space pressed in another widget and released
    // on this one doesn't click.
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat() && spaceHeld_) {
        spaceHeld_ = false;
        down_ = false;
        update();
        // A KeyUp handler that zeroes the code stops the click, but the button still comes up.
        if (!(original != 0 && code == 0)) {
            performClick();
        }
        return;
    }
    QWidget::keyReleaseEvent(e);
}

void ctButton::enterEvent(QEnterEvent* e) {
    hover_ = true;
    update();
    Q_EMIT MouseOn();
    QWidget::enterEvent(e);
}

void ctButton::leaveEvent(QEvent* e) {
    hover_ = false;
    update();
    QWidget::leaveEvent(e);
}

void ctButton::focusOutEvent(QFocusEvent* e) {
    // The release of Space will go to another widget, so the press is dropped here without a
    // Click; otherwise the button would stay down. A press by mouse is left alone.
    if (spaceHeld_) {
        spaceHeld_ = false;
        down_ = false;
    }
    update();
    QWidget::focusOutEvent(e);
}

void ctButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintLook(p);
}

} // namespace platform::ui
