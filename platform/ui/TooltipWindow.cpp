/*
 * Shows a small text window a set delay after the mouse enters one tool widget. AddTool() sets the
 * tool and, with TTF_SUBCLASS, installs event filters; eventFilter() then starts initialTimer_,
 * whose timeout calls popUp(), and pop() ends the tip on timeout, on leaving or on input.
 * contentSize() measures, relayout() places the window and paintEvent() draws, all with the same
 * fonts and paddings, so a change to one of them has to be matched in the others. lastMouse_,
 * stemUp_ and stemX_ carry the state between these steps.
 */
#include "platform/ui/TooltipWindow.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QToolTip>
#include <algorithm>

namespace platform::ui {
namespace {

constexpr int StandardPadX = 6;
constexpr int StandardPadY = 4;
constexpr int BalloonPad = 10;
constexpr int BalloonRadius = 8;
constexpr int StemHeight = 12;
constexpr int StemHalfWidth = 8;
constexpr int StemInset = 20; // from the balloon's left edge to the stem
constexpr int IconSize = 16;
constexpr int TitleGap = 4;
constexpr int CursorHeight = 20; // a plain tip sits below the mouse pointer

QFont titleFont() {
    QFont f = QToolTip::font();
    f.setBold(true);
    return f;
}

// Values other than warning and error, unknown numbers included, give the information icon;
// paintEvent() rules out TTI_NONE before it calls this.
QStyle::StandardPixmap iconPixmap(int icon) {
    switch (icon) {
    case TTI_WARNING:
        return QStyle::SP_MessageBoxWarning;
    case TTI_ERROR:
        return QStyle::SP_MessageBoxCritical;
    default:
        return QStyle::SP_MessageBoxInformation;
    }
}

// The toolkit's prefix rule: a single "&" marks a mnemonic and is dropped,
// "&&" stands for one "&".
QString stripPrefix(const QString& text) {
    // For example, "Save && E&xit" becomes "Save & Exit". A lone "&" at the very end is dropped
    // too, as the bounds check comes before the look ahead.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                out += u'&';
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

// Blends linearly: t = 0 gives a and t = 1 gives b. With the 0.45 used for the border, a white
// background and black text give a grey of about 140 per channel.
QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() * (1 - t) + b.redF() * t),
                            float(a.greenF() * (1 - t) + b.greenF() * t),
                            float(a.blueF() * (1 - t) + b.blueF() * t));
}

} // namespace

TooltipWindow::TooltipWindow(std::uint32_t style)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus),
      style_(style) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    initialTimer_.setSingleShot(true);
    autoPopTimer_.setSingleShot(true);
    // The conditions are tested when the delay ends, not when it starts, because the tool may have
    // been hidden or deleted, or its window deactivated, in between. lastMouse_ follows the moves
    // seen during the delay, so the tip opens at the latest known position.
    connect(&initialTimer_, &QTimer::timeout, this, [this] {
        if (!tool_ || !tool_->isVisible()) {
            return;
        }
        if (!(style_ & TTS_ALWAYSTIP) && !tool_->window()->isActiveWindow()) {
            return;
        }
        popUp(lastMouse_);
    });
    connect(&autoPopTimer_, &QTimer::timeout, this, &TooltipWindow::pop);
}

TooltipWindow::~TooltipWindow() {
    // The entries are QPointers because a watched widget may be deleted before the tip; such an
    // entry reads as null here.
    for (const QPointer<QWidget>& w : std::as_const(watched_)) {
        if (w) {
            w->removeEventFilter(this);
        }
    }
}

bool TooltipWindow::AddTool(const TOOLINFO& tool) {
    // TTF_IDISHWND decides which of the two ids names the tool. The lookup comes before any member
    // is changed, so a failed call leaves an earlier tool and its text as they were.
    QWidget* w = QWidget::find((tool.uFlags & TTF_IDISHWND) ? tool.uId : tool.hwnd);
    if (!w) {
        return false;
    }
    tool_ = w;
    toolFlags_ = tool.uFlags;
    text_ = tool.lpszText;
    // Without TTF_SUBCLASS the tool's owner would have to relay its mouse
    // events; no caller does, so such a tool is kept but never shows a tip.
    if (toolFlags_ & TTF_SUBCLASS) {
        watch(w);
    }
    return true;
}

void TooltipWindow::watch(QWidget* w) {
    w->installEventFilter(this);
    watched_.append(w);
    // Qt delivers mouse and key events to the child they occur in, so a filter on the tool alone
    // would miss a press on one of its children. Children that arrive later are picked up in
    // eventFilter().
    const auto children = w->findChildren<QWidget*>();
    for (QWidget* child : children) {
        child->installEventFilter(this);
        watched_.append(child);
    }
}

void TooltipWindow::UpdateTipText(const TOOLINFO& tool) {
    text_ = tool.lpszText;
    // The window's size depends on the text, so a visible tip is measured and placed again, at the
    // last known mouse position. A hidden one needs nothing, as popUp() does the layout.
    if (isVisible()) {
        relayout(lastMouse_);
        update();
    }
}

void TooltipWindow::SetTitle(int icon, const QString& title) {
    icon_ = icon;
    title_ = title;
    if (isVisible()) {
        relayout(lastMouse_);
        update();
    }
}

void TooltipWindow::SetTipTextColor(OleColor color) {
    // OleColorNone becomes an invalid QColor, which makes textColor() fall back to the palette.
    // Colours don't affect the size, so a repaint is enough.
    textColor_ = toQColor(color);
    update();
}

void TooltipWindow::SetTipBkColor(OleColor color) {
    backColor_ = toQColor(color);
    update();
}

void TooltipWindow::SetDelayTime(int which, int milliseconds) {
    switch (which) {
    case TTDT_AUTOPOP:
        autoPop_ = milliseconds;
        break;
    case TTDT_INITIAL:
        initial_ = milliseconds;
        break;
    case TTDT_AUTOMATIC:
        initial_ = milliseconds;
        // Keeps the 1 to 10 ratio of the member defaults: 500 ms gives an auto-pop time of 5000
        // ms. A new value counts from the next start of the timer, not for one already running.
        autoPop_ = milliseconds * 10;
        break;
    default:
        break; // the reshow delay: one tool never reshows from another
    }
}

QString TooltipWindow::shownText() const {
    return (style_ & TTS_NOPREFIX) ? text_ : stripPrefix(text_);
}

QColor TooltipWindow::textColor() const {
    return textColor_.isValid() ? textColor_ : QApplication::palette().color(QPalette::ToolTipText);
}

QColor TooltipWindow::backColor() const {
    return backColor_.isValid() ? backColor_ : QApplication::palette().color(QPalette::ToolTipBase);
}

void TooltipWindow::popUp(const QPoint& globalPos) {
    if (!tool_) {
        return;
    }
    QPoint at = globalPos;
    // A null point stands for "no position given" and selects the middle of the tool.
    if (at.isNull()) {
        at = tool_->mapToGlobal(tool_->rect().center());
    }
    lastMouse_ = at;
    relayout(at);
    show();
    raise();
    // Starting a running timer restarts it, so calling popUp() on a visible tip gives it the full
    // auto-pop time again.
    autoPopTimer_.start(autoPop_);
    Q_EMIT shown();
}

void TooltipWindow::pop() {
    // Both timers stop even when no tip is visible: a press or leave during the initial delay must
    // cancel the pending tip. hidden() is emitted only if a tip was really showing.
    initialTimer_.stop();
    autoPopTimer_.stop();
    if (isVisible()) {
        hide();
        Q_EMIT hidden();
    }
}

bool TooltipWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Enter:
        // Entering a child doesn't start the delay; only the tool itself does. While a tip is
        // visible the delay isn't started again.
        if (watched == tool_ && !isVisible()) {
            lastMouse_ = QCursor::pos();
            if (auto* e = dynamic_cast<QEnterEvent*>(event)) {
                lastMouse_ = e->globalPosition().toPoint();
            }
            initialTimer_.start(initial_);
        }
        break;
    case QEvent::MouseMove:
        // A move only records the position; it neither restarts the delay nor shifts a visible
        // tip.
        if (auto* e = dynamic_cast<QMouseEvent*>(event)) {
            lastMouse_ = e->globalPosition().toPoint();
        }
        break;
    case QEvent::Leave:
    case QEvent::Hide:
        if (watched == tool_) {
            pop();
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
        pop();
        break;
    // Qt sends this to the parent once a new child is polished. The contains() test keeps a child
    // that watch() already recorded from being listed twice.
    case QEvent::ChildPolished:
        if (auto* ce = static_cast<QChildEvent*>(event); ce->child()->isWidgetType()) {
            auto* child = static_cast<QWidget*>(ce->child());
            if (!watched_.contains(child)) {
                child->installEventFilter(this);
                watched_.append(child);
            }
        }
        break;
    default:
        break;
    }
    // The filter only observes; returning true would keep the event from the tool.
    return false;
}

QSize TooltipWindow::contentSize() const {
    const QFontMetrics fm(QToolTip::font());
    int width = 0;
    int height = 0;
    if (!title_.isEmpty() || icon_ != TTI_NONE) {
        const QFontMetrics tfm(titleFont());
        width = (icon_ != TTI_NONE ? IconSize + TitleGap : 0) + tfm.horizontalAdvance(title_);
        height = std::max(tfm.height(), icon_ != TTI_NONE ? IconSize : 0) + TitleGap;
    }
    const QStringList lines = shownText().split(u'\n');
    for (const QString& line : lines) {
        width = std::max(width, fm.horizontalAdvance(line));
    }
    // Line spacing includes the leading below a line, which the last line doesn't need: 3 lines at
    // spacing 15 and leading 1 take 44 pixels. An empty text still splits into one line, so the
    // count is at least 1.
    height += fm.lineSpacing() * int(lines.size()) - fm.leading();
    return {width, height};
}

void TooltipWindow::relayout(const QPoint& globalPos) {
    const QSize content = contentSize();
    const bool balloon = style_ & TTS_BALLOON;
    const bool centred = (toolFlags_ & TTF_CENTERTIP) && tool_;
    const int pad = balloon ? BalloonPad : StandardPadX;
    QSize size(content.width() + 2 * pad, content.height() + 2 * (balloon ? BalloonPad : StandardPadY));
    if (balloon) {
        // The stem adds to the height: content of 100 by 30 gives a body of 120 by 50 and a window
        // of 120 by 62.
        size.rheight() += StemHeight;
        // The minimum of 36 pixels leaves a balloon's stem position a valid range of 16 to 20 in
        // the clamp below.
        size.setWidth(std::max(size.width(), StemInset + StemHalfWidth + BalloonRadius));
    }

    // The point the tip hangs from: the mouse, or the middle of the tool's
    // lower edge for a centred tip.
    QPoint anchor = globalPos;
    if (centred) {
        const QRect r(tool_->mapToGlobal(QPoint(0, 0)), tool_->size());
        // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach the first
        // row below the tool.
        anchor = QPoint(r.center().x(), r.bottom() + 1);
    } else if (!balloon) {
        anchor.ry() += CursorHeight;
    }
    int x = centred ? anchor.x() - size.width() / 2 : (balloon ? anchor.x() - StemInset : anchor.x());
    int y = anchor.y();
    stemUp_ = true;

    QScreen* screen = QGuiApplication::screenAt(anchor);
    if (!screen && tool_) {
        screen = tool_->screen();
    }
    if (screen) {
        const QRect area = screen->availableGeometry();
        if (y + size.height() > area.bottom() + 1) {
            // No room below: hang the tip above the anchor.
            const int above = centred && tool_ ? tool_->mapToGlobal(QPoint(0, 0)).y() : globalPos.y();
            // Measured from the mouse itself, without the CursorHeight offset. On a screen 1080
            // high, a plain tip 30 high with the mouse at y = 1070 would end at 1120, so it moves
            // to 1070 - 30 - 2 = 1038.
            y = above - size.height() - (balloon ? 0 : 2);
            stemUp_ = false;
        }
        // The inner max keeps the bounds in order when the tip is wider than the screen; it then
        // starts at the left edge.
        x = std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - size.width()));
        y = std::max(y, area.top());
    }
    // Relative to the window, so the stem stays near the anchor after a sideways shift. With the
    // anchor at 1900 on a screen 1920 wide, a balloon 120 wide moves from x = 1880 to 1800 and
    // stemX_ becomes 100 instead of 20.
    stemX_ = std::clamp(anchor.x() - x, BalloonRadius + StemHalfWidth,
                        size.width() - BalloonRadius - StemHalfWidth);
    setGeometry(x, y, size.width(), size.height());
    if (balloon) {
        // Must follow setGeometry() and the stem members, since shape() reads the new size,
        // stemUp_ and stemX_.
        setMask(QRegion(shape().toFillPolygon().toPolygon()));
    } else {
        clearMask();
    }
}

QPainterPath TooltipWindow::shape() const {
    QPainterPath path;
    if (!(style_ & TTS_BALLOON)) {
        path.addRect(QRectF(rect()));
        return path;
    }
    const QRectF body = stemUp_ ? QRectF(0, StemHeight, width(), height() - StemHeight)
                                : QRectF(0, 0, width(), height() - StemHeight);
    path.addRoundedRect(body, BalloonRadius, BalloonRadius);
    QPainterPath stem;
    // The stem's base reaches one pixel into the body, so the two paths overlap and united()
    // yields a single outline without a line between them.
    const double edge = stemUp_ ? body.top() + 1 : body.bottom() - 1;
    const double tip = stemUp_ ? 0 : height();
    stem.moveTo(stemX_ - StemHalfWidth, edge);
    stem.lineTo(stemX_ - StemHalfWidth / 2.0, tip);
    stem.lineTo(stemX_ + StemHalfWidth, edge);
    stem.closeSubpath();
    return path.united(stem);
}

void TooltipWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor back = backColor();
    const QColor fore = textColor();
    const QColor border = mix(back, fore, 0.45);
    const bool balloon = style_ & TTS_BALLOON;

    if (balloon) {
        // The border colour goes underneath first, so that partly covered pixels along the
        // antialiased outline blend with it.
        p.fillRect(rect(), border);
        p.setRenderHint(QPainter::Antialiasing);
        const QPainterPath path = shape();
        p.fillPath(path, back);
        p.setPen(QPen(border, 1));
        p.drawPath(path);
        p.setRenderHint(QPainter::Antialiasing, false);
    } else {
        p.fillRect(rect(), back);
        p.setPen(border);
        // A one-pixel pen draws the right and bottom lines just outside the given rectangle, so it
        // is shrunk by 1 to keep them in the window.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

    const int padX = balloon ? BalloonPad : StandardPadX;
    // With the stem on top the body starts StemHeight lower, and the content moves down with it.
    int top = (balloon ? BalloonPad : StandardPadY) + (balloon && stemUp_ ? StemHeight : 0);
    if (!title_.isEmpty() || icon_ != TTI_NONE) {
        const QFontMetrics tfm(titleFont());
        const int lineHeight = std::max(tfm.height(), icon_ != TTI_NONE ? IconSize : 0);
        int x = padX;
        if (icon_ != TTI_NONE) {
            const QIcon icon = QWidget::style()->standardIcon(iconPixmap(icon_));
            icon.paint(&p, QRect(x, top + (lineHeight - IconSize) / 2, IconSize, IconSize));
            x += IconSize + TitleGap;
        }
        p.setFont(titleFont());
        p.setPen(fore);
        p.drawText(QRect(x, top, width() - x - padX, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, title_);
        top += lineHeight + TitleGap;
    }
    p.setFont(QToolTip::font());
    p.setPen(fore);
    const QFontMetrics fm(QToolTip::font());
    const QStringList lines = shownText().split(u'\n');
    for (const QString& line : lines) {
        // drawText() with a point takes the baseline, hence the ascent added to the line's top.
        p.drawText(QPoint(padX, top + fm.ascent()), line);
        top += fm.lineSpacing();
    }
}

} // namespace platform::ui
