/*
 * Wraps the inner button in a frame and presents both as one control with forwarded settings,
 * filtered clicks, a tooltip and stored properties. Plain settings live in the inner button, while
 * the tooltip values, the state of the last press and the window id are kept here. Inner signals
 * enter through the constructor's connections and leave as the control's own. Loading and saving
 * walk one shared table of keys, defaults and accessors, and loading does not itself build a
 * tooltip. A factory registered at load time creates the control by name.
 */
#include "button/qvButton.h"

#include "platform/com/ClassRegistry.h"
#include "platform/core/RuntimeError.h"
#include "platform/ui/PropertyBag.h"
#include "platform/ui/ctButton.h"
#include "platform/ui/ctFrame.h"

#include <QApplication>
#include <QPointer>
#include <vector>

using namespace platform::ui;

// Settings that the control forwards unchanged to the inner button: a read
// reads the inner value afresh, a write writes it and reports the change.
#define ZEMBRA_QV_FORWARD(Type, Name, Inner, Key)                                                            \
    Type qvButton::Name() const {                                                                            \
        return button_->Inner();                                                                             \
    }                                                                                                        \
    void qvButton::set##Name(Type value) {                                                                   \
        button_->set##Inner(value);                                                                          \
        Q_EMIT PropertyChanged(QStringLiteral(Key));                                                         \
    }

// The arguments are the type, the control's name, the inner name and the reported key. The first
// two names differ only for state, which yields state() and setstate() over the inner State() and
// setState(). PropertyChanged is raised even when the new value equals the old one.
ZEMBRA_QV_FORWARD(OleColor, BackColor, BackColor, "BackColor")
ZEMBRA_QV_FORWARD(OleColor, ForeColor, ForeColor, "ForeColor")
ZEMBRA_QV_FORWARD(QFont, Font, Font, "Font")
ZEMBRA_QV_FORWARD(std::int32_t, BackStyle, BackStyle, "BackStyle")
ZEMBRA_QV_FORWARD(OleColor, BackColorOver, BackColorOver, "BackColorOver")
ZEMBRA_QV_FORWARD(OleColor, BackColorTo, BackColorTo, "BackColorTo")
ZEMBRA_QV_FORWARD(QPixmap, BackImage, BackImage, "BackImage")
ZEMBRA_QV_FORWARD(OleColor, BorderColor, BorderColor, "BorderColor")
ZEMBRA_QV_FORWARD(std::int32_t, BorderDown, BorderDown, "BorderDown")
ZEMBRA_QV_FORWARD(std::int32_t, BorderOver, BorderOver, "BorderOver")
ZEMBRA_QV_FORWARD(std::int32_t, BorderType, BorderType, "BorderType")
ZEMBRA_QV_FORWARD(bool, Cancel, Cancel, "Cancel")
ZEMBRA_QV_FORWARD(QString, Caption, Caption, "Caption")
ZEMBRA_QV_FORWARD(OleColor, DownColor, DownColor, "DownColor")
ZEMBRA_QV_FORWARD(bool, DrawFocus, DrawFocus, "DrawFocus")
ZEMBRA_QV_FORWARD(bool, EraseBkGnd, EraseBkGnd, "EraseBkGnd")
ZEMBRA_QV_FORWARD(std::int16_t, FillType, FillType, "FillType")
ZEMBRA_QV_FORWARD(OleColor, FocusBackColor, FocusBackColor, "FocusBackColor")
ZEMBRA_QV_FORWARD(OleColor, FocusForeColor, FocusForeColor, "FocusForeColor")
ZEMBRA_QV_FORWARD(QFont, FontOver, FontOver, "FontOver")
ZEMBRA_QV_FORWARD(OleColor, ForeColorOver, ForeColorOver, "ForeColorOver")
ZEMBRA_QV_FORWARD(std::int16_t, ImageXOffset, ImageXOffset, "ImageXOffset")
ZEMBRA_QV_FORWARD(std::int16_t, ImageYOffset, ImageYOffset, "ImageYOffset")
ZEMBRA_QV_FORWARD(OleColor, LineColorDark, LineColorDark, "LineColorDark")
ZEMBRA_QV_FORWARD(OleColor, LineColorLight, LineColorLight, "LineColorLight")
ZEMBRA_QV_FORWARD(bool, MaskBitmap, MaskBitmap, "MaskBitmap")
ZEMBRA_QV_FORWARD(OleColor, MaskColor, MaskColor, "MaskColor")
ZEMBRA_QV_FORWARD(QPixmap, MouseIcon, MouseIcon, "MouseIcon")
ZEMBRA_QV_FORWARD(std::int32_t, MousePointer, MousePointer, "MousePointer")
ZEMBRA_QV_FORWARD(std::int32_t, MultiLine, MultiLine, "MultiLine")
ZEMBRA_QV_FORWARD(bool, OffsetPicture, OffsetPicture, "OffsetPicture")
ZEMBRA_QV_FORWARD(std::int32_t, ParentHwnd, ParentHwnd, "ParentHwnd")
ZEMBRA_QV_FORWARD(bool, PicOnly, PicOnly, "PicOnly")
ZEMBRA_QV_FORWARD(std::int32_t, PicPosition, PicPosition, "PicPosition")
ZEMBRA_QV_FORWARD(QPixmap, Picture, Picture, "Picture")
ZEMBRA_QV_FORWARD(QPixmap, PictureDisabled, PictureDisabled, "PictureDisabled")
ZEMBRA_QV_FORWARD(QPixmap, PictureDown, PictureDown, "PictureDown")
ZEMBRA_QV_FORWARD(QPixmap, PictureOver, PictureOver, "PictureOver")
ZEMBRA_QV_FORWARD(std::int16_t, PicXOffset, PicXOffset, "PicXOffset")
ZEMBRA_QV_FORWARD(std::int16_t, PicYOffset, PicYOffset, "PicYOffset")
ZEMBRA_QV_FORWARD(std::int32_t, RectBottom, RectBottom, "RectBottom")
ZEMBRA_QV_FORWARD(std::int32_t, RectLeft, RectLeft, "RectLeft")
ZEMBRA_QV_FORWARD(std::int32_t, RectRight, RectRight, "RectRight")
ZEMBRA_QV_FORWARD(std::int32_t, RectTop, RectTop, "RectTop")
ZEMBRA_QV_FORWARD(QString, SoundClick, SoundClick, "SoundClick")
ZEMBRA_QV_FORWARD(QString, SoundOver, SoundOver, "SoundOver")
ZEMBRA_QV_FORWARD(bool, state, State, "State")
ZEMBRA_QV_FORWARD(std::int32_t, TextAlign, TextAlign, "TextAlign")
ZEMBRA_QV_FORWARD(std::int16_t, TextXOffset, TextXOffset, "TextXOffset")
ZEMBRA_QV_FORWARD(std::int16_t, TextYOffset, TextYOffset, "TextYOffset")
ZEMBRA_QV_FORWARD(bool, Toggle, Toggle, "Toggle")
ZEMBRA_QV_FORWARD(std::int32_t, WhatsThisHelpID, WhatsThisHelpID, "WhatsThisHelpID")
ZEMBRA_QV_FORWARD(bool, Default, Default, "Default")
ZEMBRA_QV_FORWARD(OleColor, DisableColor, DisableColor, "DisableColor")
#undef ZEMBRA_QV_FORWARD

namespace {

// One stored setting: its key, its default, and where its value lives.
struct Setting {
    // Points at a string literal, so it stays valid after the table is gone.
    const char16_t* key;
    QVariant defaultValue;
    // Null only for "hWnd", whose value WriteProperties takes from m_hWnd.
    std::function<QVariant(const qvButton&)> save;
    // Null for "ToolTip" and "hWnd", which ReadProperties handles by key.
    std::function<void(qvButton&, const QVariant&)> load;
};

// A null pixmap becomes an empty QVariant, the same value as the default of the picture entries,
// so "no picture" compares equal to it.
QVariant picture(const QPixmap& pm) {
    return pm.isNull() ? QVariant() : QVariant(pm);
}
// The fixed type gives saved values and table defaults the same QVariant type; the two integer
// helpers below do the same for theirs.
QVariant color(OleColor c) {
    return QVariant::fromValue<quint32>(c);
}
QVariant int16(std::int16_t v) {
    return QVariant::fromValue<qint16>(v);
}
QVariant int32(std::int32_t v) {
    return QVariant::fromValue<qint32>(v);
}

// Going through 64 bits and masking accepts a colour stored as a signed or an unsigned number:
// -2147483633 and 2147483663 both give 0x8000000F.
OleColor toColor(const QVariant& v) {
    return OleColor(v.toLongLong() & 0xFFFFFFFF);
}
// Only the low 16 bits are kept, so 65535 becomes -1. A value that cannot be converted gives 0.
std::int16_t toInt16(const QVariant& v) {
    return std::int16_t(v.toInt());
}
// Reads through 64 bits so that an unsigned 4294967295 arrives as -1 instead of failing the
// conversion.
std::int32_t toInt32(const QVariant& v) {
    return std::int32_t(v.toLongLong());
}
// QVariant treats any non-zero number as true, so a stored -1 reads as true; of texts, an empty
// one, "0" and "false" are false.
bool toBool(const QVariant& v) {
    return v.toBool();
}
QString toString(const QVariant& v) {
    return v.toString();
}
// Gives a default-constructed QFont when the value holds no font.
QFont toFont(const QVariant& v) {
    return v.value<QFont>();
}
// Serves the types that need no fixed width: bool, QString and QFont.
template <class T> QVariant variant(const T& v) {
    return QVariant::fromValue(v);
}

} // namespace

// The stored settings in their order. Inner values are handed straight to
// the inner controls; pictures and MouseIcon go through the control's own
// writes; "Enabled" goes to the inner button without creating a tooltip.
static std::vector<Setting> settings(const QFont& ambient) {
// Conv turns a stored QVariant into the inner type and Read does the reverse. The u"" prefix joins
// with the key to make a UTF-16 literal. Because the load step calls the inner button directly, it
// skips this control's setters and raises no PropertyChanged.
#define INNER(Key, Def, Conv, Read, Get, Set)                                                                \
    Setting {                                                                                                \
        u"" Key, Def, [](const qvButton& q) { return Read(q.button()->Get()); },                             \
            [](qvButton& q, const QVariant& v) { q.button()->Set(Conv(v)); }                                 \
    }
// The load step uses the control's setter, so each picture read from a bag raises PropertyChanged,
// even when it is null.
#define OWN_PICTURE(Key, Get, Set)                                                                           \
    Setting {                                                                                                \
        u"" Key, QVariant(), [](const qvButton& q) { return picture(q.Get()); },                             \
            [](qvButton& q, const QVariant& v) { q.Set(v.value<QPixmap>()); }                                \
    }
    // Reading and writing both take their defaults from this list, so the two cannot drift apart.
    // Font and FontOver default to the ambient font of the moment, not to a fixed one. TipStyle,
    // TipIcon and TipTitle have no entry and are therefore not stored; a host has to set them
    // again after loading.
    return {
        INNER("BackColor", color(SystemColor::ButtonFace), toColor, color, BackColor, setBackColor),
        INNER("ForeColor", color(SystemColor::ButtonText), toColor, color, ForeColor, setForeColor),
        INNER("Enabled", QVariant(true), toBool, variant, Enabled, setEnabled),
        INNER("Font", variant(ambient), toFont, variant, Font, setFont),
        INNER("BackStyle", int32(1), toInt32, int32, BackStyle, setBackStyle),
        INNER("BackColorOver", color(OleColorNone), toColor, color, BackColorOver, setBackColorOver),
        INNER("BackColorTo", color(0xFFFFFF), toColor, color, BackColorTo, setBackColorTo),
        OWN_PICTURE("BackImage", BackImage, setBackImage),
        INNER("BorderColor", color(0), toColor, color, BorderColor, setBorderColor),
        INNER("BorderDown", int32(3), toInt32, int32, BorderDown, setBorderDown),
        INNER("BorderOver", int32(4), toInt32, int32, BorderOver, setBorderOver),
        INNER("BorderType", int32(2), toInt32, int32, BorderType, setBorderType),
        INNER("Cancel", QVariant(false), toBool, variant, Cancel, setCancel),
        INNER("Caption", QVariant(QStringLiteral("ctButton1")), toString, variant, Caption, setCaption),
        INNER("DownColor", color(OleColorNone), toColor, color, DownColor, setDownColor),
        INNER("DrawFocus", QVariant(false), toBool, variant, DrawFocus, setDrawFocus),
        INNER("EraseBkGnd", QVariant(true), toBool, variant, EraseBkGnd, setEraseBkGnd),
        INNER("FillType", int16(0), toInt16, int16, FillType, setFillType),
        INNER("FocusBackColor", color(OleColorNone), toColor, color, FocusBackColor, setFocusBackColor),
        INNER("FocusForeColor", color(OleColorNone), toColor, color, FocusForeColor, setFocusForeColor),
        INNER("FontOver", variant(ambient), toFont, variant, FontOver, setFontOver),
        INNER("ForeColorOver", color(OleColorNone), toColor, color, ForeColorOver, setForeColorOver),
        INNER("ImageXOffset", int16(0), toInt16, int16, ImageXOffset, setImageXOffset),
        INNER("ImageYOffset", int16(0), toInt16, int16, ImageYOffset, setImageYOffset),
        INNER("LineColorDark", color(SystemColor::ButtonShadow), toColor, color, LineColorDark,
              setLineColorDark),
        INNER("LineColorLight", color(SystemColor::HighlightText), toColor, color, LineColorLight,
              setLineColorLight),
        INNER("MaskBitmap", QVariant(false), toBool, variant, MaskBitmap, setMaskBitmap),
        INNER("MaskColor", color(0xFF0000), toColor, color, MaskColor, setMaskColor),
        OWN_PICTURE("MouseIcon", MouseIcon, setMouseIcon),
        INNER("MousePointer", int32(0), toInt32, int32, MousePointer, setMousePointer),
        INNER("MultiLine", int32(0), toInt32, int32, MultiLine, setMultiLine),
        INNER("OffsetPicture", QVariant(true), toBool, variant, OffsetPicture, setOffsetPicture),
        INNER("ParentHwnd", int32(0), toInt32, int32, ParentHwnd, setParentHwnd),
        INNER("PicOnly", QVariant(false), toBool, variant, PicOnly, setPicOnly),
        INNER("PicPosition", int32(3), toInt32, int32, PicPosition, setPicPosition),
        OWN_PICTURE("Picture", Picture, setPicture),
        OWN_PICTURE("PictureDisabled", PictureDisabled, setPictureDisabled),
        OWN_PICTURE("PictureDown", PictureDown, setPictureDown),
        OWN_PICTURE("PictureOver", PictureOver, setPictureOver),
        INNER("PicXOffset", int16(0), toInt16, int16, PicXOffset, setPicXOffset),
        INNER("PicYOffset", int16(0), toInt16, int16, PicYOffset, setPicYOffset),
        INNER("RectBottom", int32(0), toInt32, int32, RectBottom, setRectBottom),
        INNER("RectLeft", int32(0), toInt32, int32, RectLeft, setRectLeft),
        INNER("RectRight", int32(0), toInt32, int32, RectRight, setRectRight),
        INNER("RectTop", int32(0), toInt32, int32, RectTop, setRectTop),
        INNER("SoundClick", QVariant(QString()), toString, variant, SoundClick, setSoundClick),
        INNER("SoundOver", QVariant(QString()), toString, variant, SoundOver, setSoundOver),
        INNER("State", QVariant(true), toBool, variant, State, setState),
        INNER("TextAlign", int32(2), toInt32, int32, TextAlign, setTextAlign),
        INNER("TextXOffset", int16(0), toInt16, int16, TextXOffset, setTextXOffset),
        INNER("TextYOffset", int16(0), toInt16, int16, TextYOffset, setTextYOffset),
        INNER("Toggle", QVariant(false), toBool, variant, Toggle, setToggle),
        Setting{u"ToolTip", QVariant(QString()), [](const qvButton& q) { return QVariant(q.ToolTip()); },
                nullptr},
        INNER("WhatsThisHelpID", int32(0), toInt32, int32, WhatsThisHelpID, setWhatsThisHelpID),
        INNER("Default", QVariant(false), toBool, variant, Default, setDefault),
        Setting{u"hWnd", QVariant::fromValue<qulonglong>(0), nullptr, nullptr},
        INNER("DisableColor", color(0x808080), toColor, color, DisableColor, setDisableColor),
    };
#undef INNER
#undef OWN_PICTURE
}

// The frame is a child of this widget and the button a child of the frame, so Qt deletes both. The
// button needs frame_ already set, which holds because frame_ is declared first in the class.
qvButton::qvButton(QWidget* parent)
    : QWidget(parent), frame_(new ctFrame(this)), button_(new ctButton(frame_)) {
    // This is the frame's own text, separate from m_ToolTip. ReadProperties replaces it, while
    // setToolTip leaves it alone.
    frame_->setToolTipText(QStringLiteral("All"));
    // Focus given to the control goes on to the inner button, which therefore gets the keys.
    setFocusProxy(button_);
    setFocusPolicy(Qt::StrongFocus);

    // Clicks are dropped until a left press has set m_LeftDown. After a right press they are
    // dropped again, whatever their source, until the next left press.
    connect(button_, &ctButton::Click, this, [this] {
        if (m_LeftDown) {
            Q_EMIT Click();
        }
    });
    connect(button_, &ctButton::DblClick, this, [this] {
        if (m_LeftDown) {
            Q_EMIT DblClick();
        }
    });
    // The flag is updated before the signal goes out, so a MouseDown handler that triggers a click
    // already meets the new state. Nothing clears it on MouseUp; it holds until the next press.
    connect(button_, &ctButton::MouseDown, this, [this](std::int16_t b, std::int16_t s, float x, float y) {
        m_LeftDown = b == 1;
        Q_EMIT MouseDown(b, s, x, y);
    });
    connect(button_, &ctButton::MouseMove, this, &qvButton::MouseMove);
    connect(button_, &ctButton::MouseUp, this, &qvButton::MouseUp);
    // The key code travels by reference through both signals, so a handler's change, such as
    // setting it to 0, reaches the inner button's own variable. This relies on the direct call Qt
    // makes between objects of one thread; KeyPress and KeyUp work the same way.
    connect(button_, &ctButton::KeyDown, this,
            [this](std::int16_t& code, std::int16_t s) { Q_EMIT KeyDown(code, s); });
    connect(button_, &ctButton::KeyPress, this, [this](std::int16_t& ascii) { Q_EMIT KeyPress(ascii); });
    connect(button_, &ctButton::KeyUp, this,
            [this](std::int16_t& code, std::int16_t s) { Q_EMIT KeyUp(code, s); });
    connect(button_, &ctButton::MouseOn, this, &qvButton::MouseOn);
}

// The tooltip goes first, while the frame it watches still exists.
qvButton::~qvButton() {
    // The frame is a child widget and is deleted only in the QWidget base destructor, which runs
    // after this body.
    m_Tooltip.reset();
}

QSize qvButton::sizeHint() const {
    return button_->sizeHint();
}

void qvButton::resizeEvent(QResizeEvent*) {
    // The button's position is relative to the frame, so the same rectangle at 0, 0 makes both
    // fill the control.
    frame_->Move(0, 0, width(), height());
    button_->setGeometry(0, 0, width(), height());
}

bool qvButton::Enabled() const {
    return button_->Enabled();
}

// QWidget::setEnabled is not virtual, so a call through a QWidget pointer does not come here and
// leaves the tooltip as it is.
void qvButton::setEnabled(bool enabled) {
    button_->setEnabled(enabled);
    // Enabling builds a new tooltip even if the button was enabled already. For example,
    // setToolTip("Save") on a disabled button only stores the text, and the later setEnabled(true)
    // makes the window. With an empty text an existing tooltip is left untouched.
    if (enabled && !m_ToolTip.isEmpty()) {
        createTooltip();
    } else if (!enabled && m_Tooltip) {
        // Only the window goes. The clsTooltip object stays, so tooltip() is still non-null while
        // its window() is null.
        m_Tooltip->Destroy();
    }
    Q_EMIT PropertyChanged(QStringLiteral("Enabled"));
}

void qvButton::setToolTip(const QString& text) {
    // Stored first because createTooltip reads the text from this member.
    m_ToolTip = text;
    if (button_->Enabled()) {
        createTooltip();
    }
    Q_EMIT PropertyChanged(QStringLiteral("ToolTip"));
}

// Does not touch a live tooltip. Set the style, icon and title before ToolTip, since setToolTip on
// an enabled button builds the window at once from the values held then; a later change waits for
// the next setToolTip or setEnabled(true).
void qvButton::setTipStyle(ttStyleEnum style) {
    m_TipStyle = style;
    Q_EMIT PropertyChanged(QStringLiteral("TipStyle"));
}

void qvButton::setTipIcon(ttIconType icon) {
    m_TipIcon = icon;
    Q_EMIT PropertyChanged(QStringLiteral("TipIcon"));
}

void qvButton::setTipTitle(const QString& title) {
    m_TipTitle = title;
    Q_EMIT PropertyChanged(QStringLiteral("TipTitle"));
}

void qvButton::createTooltip() {
    // The old tooltip, and with it its window, goes before the new one is
    // made, so that a button never owns two tooltip windows.
    m_Tooltip = std::make_unique<clsTooltip>();
    // Everything is set before Create. With no window yet the setters only store, and Create then
    // applies the whole set; style and visible time would not reach a window made earlier.
    m_Tooltip->setStyle(m_TipStyle);
    m_Tooltip->setIcon(m_TipIcon);
    // Replaces the tooltip's default of 5000 ms. The initial delay is not set here and stays at
    // 500 ms.
    m_Tooltip->setVisibleTime(3000);
    m_Tooltip->setTitle(m_TipTitle);
    m_Tooltip->setTipText(m_ToolTip);
    (void)m_Tooltip->Create(hWnd());
}

// Also refreshes m_hWnd, the copy that WriteProperties saves. Until something calls this, that
// copy is 0 or the value read from the bag.
WId qvButton::hWnd() {
    m_hWnd = frame_->hWnd();
    return m_hWnd;
}

void qvButton::setHWnd(WId) {
    // Both branches throw, as the [[noreturn]] declaration requires; the mode only picks the error
    // number.
    if (designMode_) {
        throw platform::RuntimeError(387, QStringLiteral("'Set' not permitted"));
    }
    throw platform::RuntimeError(382, QStringLiteral("'Set' not supported at run time"));
}

// Font() returns a copy, so the changed font must be written back. Going through setFont also
// raises PropertyChanged("Font").
void qvButton::setFontBold(bool bold) {
    QFont f = Font();
    f.setBold(bold);
    setFont(f);
}

// Same copy and write-back as setFontBold, reported under "FontOver".
void qvButton::setFontOverBold(bool bold) {
    QFont f = FontOver();
    f.setBold(bold);
    setFontOver(f);
}

void qvButton::AboutBox() {
    button_->AboutBox();
}

void qvButton::CheckStatus() {
    button_->Refresh();
}

void qvButton::DoClick() {
    // A Click that the inner button raises in answer still has to pass the m_LeftDown test.
    button_->DoClick();
}

// Asked afresh at each load and save, so the default for both fonts follows the parent the control
// has at that time.
QFont qvButton::ambientFont() const {
    return parentWidget() ? parentWidget()->font() : QApplication::font();
}

// Resets only these two members. The inner button's settings and the other tooltip values keep
// what they have.
void qvButton::InitProperties() {
    m_hWnd = 0;
    m_ToolTip.clear();
}

void qvButton::ReadProperties(const PropertyBag& bag) {
    // Settings are applied in table order. The table is a temporary that the range-for keeps alive
    // until the loop ends.
    for (const Setting& s : settings(ambientFont())) {
        const QString key = QString::fromUtf16(s.key);
        const QVariant value = bag.ReadProperty(key, s.defaultValue);
        if (s.load) {
            s.load(*this, value);
        } else if (key == u"ToolTip") {
            // The text is only stored, on the frame and here, and no tooltip window is made.
            // "Enabled" does not make one either, because its load step bypasses setEnabled. The
            // window appears with the next setToolTip on an enabled button or setEnabled(true).
            frame_->setToolTipText(value.toString());
            m_ToolTip = value.toString();
        } else if (key == u"hWnd") {
            // Holds only until the next hWnd() call overwrites it with the frame's current id.
            m_hWnd = WId(value.toULongLong());
        }
    }
}

void qvButton::WriteProperties(PropertyBag& bag) const {
    for (const Setting& s : settings(ambientFont())) {
        const QString key = QString::fromUtf16(s.key);
        // A missing save step can only mean "hWnd" here; another entry without one would be
        // written with the window id as its value.
        const QVariant value = s.save ? s.save(*this) : QVariant::fromValue<qulonglong>(m_hWnd);
        // The default goes along with the value, so the bag can tell a changed setting from an
        // untouched one.
        bag.WriteProperty(key, value, s.defaultValue);
    }
}

void registerqvButtonClasses() {
    platform::com::registerClass<qvButton>(QStringLiteral("qvButtonCtl.qvButton"), [] {
        auto* button = new qvButton;
        // A button placed on a window belongs to that window; the last
        // reference deletes only a button that no window has taken.
        QPointer<qvButton> guard(button);
        // The deleter ignores its raw pointer, which may dangle by then, and asks the guard
        // instead. QPointer turns null when the widget is deleted, so there are three cases:
        // already deleted by its window, nothing happens; still has a parent, the parent deletes
        // it later; no parent, it is deleted here.
        return std::shared_ptr<qvButton>(button, [guard](qvButton*) {
            if (guard && !guard->parent()) {
                delete guard.data();
            }
        });
    });
}

namespace {
// The comma expression runs the registration while this constant is initialised and then yields
// true. The widget is built inside the factory and not here, because a QWidget needs a
// QApplication, which may not exist yet at load time.
const bool registeredAtLoad = (registerqvButtonClasses(), true);
}
