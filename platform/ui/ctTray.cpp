#include "platform/ui/ctTray.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QMetaObject>
#include <QStyleHints>
#include <QWidget>
#include <map>
#include <utility>

#if __has_include(<xcb/xcb.h>) && __has_include(<xcb/xinput.h>)
#include <QGuiApplication>
#include <xcb/xcb.h>
#include <xcb/xinput.h>
#define ZEMBRA_TRAY_XCB 1
#endif

namespace platform::ui {
namespace {

#ifdef ZEMBRA_TRAY_XCB
// Button presses on the icons' X windows, taken before Qt's own handling
// (which drops them while a modal window is up). Each press goes to its
// icon; the press and its release are then consumed.
class TrayClickFilter final : public QAbstractNativeEventFilter {
public:
    static TrayClickFilter& instance() {
        static TrayClickFilter f;
        return f;
    }

    void watch(quintptr window, ctTray* tray) {
        if (!installed_) {
            QCoreApplication::instance()->installNativeEventFilter(this);
            installed_ = true;
            // Qt reads the mouse through XInput 2: its events come as
            // generic events of that extension.
            if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
                if (const auto* data = xcb_get_extension_data(x11->connection(), &xcb_input_id);
                    data != nullptr && data->present != 0) {
                    xinputOpcode_ = data->major_opcode;
                }
            }
        }
        trays_[window] = tray;
    }
    void unwatch(quintptr window) { trays_.erase(window); }
    [[nodiscard]] bool watching(quintptr window) const { return trays_.count(window) != 0; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t" || message == nullptr) {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const std::uint8_t type = event->response_type & 0x7F;
        bool press = false;
        std::uint32_t window = 0;
        std::uint32_t detail = 0;
        std::uint32_t time = 0;
        if (type == XCB_BUTTON_PRESS || type == XCB_BUTTON_RELEASE) {
            // Core events: a Qt without XInput 2.
            const auto* button = reinterpret_cast<const xcb_button_press_event_t*>(event);
            press = type == XCB_BUTTON_PRESS;
            window = button->event;
            detail = button->detail;
            time = button->time;
        } else if (type == XCB_GE_GENERIC && xinputOpcode_ != 0) {
            const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
            if (generic->extension != xinputOpcode_ || (generic->event_type != XCB_INPUT_BUTTON_PRESS &&
                                                        generic->event_type != XCB_INPUT_BUTTON_RELEASE)) {
                return false;
            }
            const auto* button = reinterpret_cast<const xcb_input_button_press_event_t*>(event);
            press = generic->event_type == XCB_INPUT_BUTTON_PRESS;
            window = button->event;
            detail = button->detail;
            time = button->time;
        } else {
            return false;
        }
        const auto found = trays_.find(quintptr(window));
        if (found == trays_.end()) {
            return false;
        }
        std::int16_t nButton = 0;
        switch (detail) {
        case 1:
            nButton = 1;
            break;
        case 2:
            nButton = 4;
            break;
        case 3:
            nButton = 2;
            break;
        default:
            return false; // the wheel and extra buttons stay Qt's
        }
        // One press can come more than once (from the pointer and from the
        // device beneath it), always with the server's same time stamp.
        const Seen seen{window, detail, time, press};
        if (seen == last_) {
            return true;
        }
        last_ = seen;
        if (press) {
            found->second->buttonPressed(nButton);
        }
        return true;
    }

private:
    struct Seen {
        std::uint32_t window = 0, detail = 0, time = 0;
        bool press = false;
        bool operator==(const Seen&) const = default;
    };
    Seen last_;
    bool installed_ = false;
    std::uint8_t xinputOpcode_ = 0;
    std::map<quintptr, ctTray*> trays_;
};
#endif

std::int16_t buttonOf(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Context:
        return 2;
    case QSystemTrayIcon::MiddleClick:
        return 4;
    default:
        return 1;
    }
}

} // namespace

ctTray::ctTray(QObject* parent) : QObject(parent), sysIcon_(std::make_unique<QSystemTrayIcon>()) {
    connect(sysIcon_.get(), &QSystemTrayIcon::activated, this, &ctTray::activated);
}

ctTray::~ctTray() {
    unwatchTrayWindow();
}

namespace {
ctTray::TrayAvailability& trayAvailability() {
    static ctTray::TrayAvailability answer;
    return answer;
}
} // namespace

bool ctTray::TrayAvailable() {
    if (trayAvailability()) {
        return trayAvailability()();
    }
    return QSystemTrayIcon::isSystemTrayAvailable();
}

ctTray::TrayAvailability ctTray::setTrayAvailability(TrayAvailability answer) {
    return std::exchange(trayAvailability(), std::move(answer));
}

void ctTray::setIcon(const QIcon& icon) {
    icon_ = icon;
    sysIcon_->setIcon(icon);
}

void ctTray::setToolTipText(const QString& text) {
    tip_ = text;
    sysIcon_->setToolTip(text);
}

void ctTray::SetIcon() {
    sysIcon_->setIcon(icon_);
    sysIcon_->setToolTip(tip_);
    sysIcon_->show();
    watchTrayWindow();
}

void ctTray::RemoveIcon() {
    unwatchTrayWindow();
    sysIcon_->hide();
}

bool ctTray::IconShown() const {
    return sysIcon_->isVisible();
}

void ctTray::watchTrayWindow() {
#ifdef ZEMBRA_TRAY_XCB
    if (trayWindow_ != 0 || QGuiApplication::platformName() != QStringLiteral("xcb")) {
        return;
    }
    // Qt shows an XEmbed icon as a top-level widget of its own; the one not
    // yet watched is this icon's.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->inherits("QSystemTrayIconSys") &&
            !TrayClickFilter::instance().watching(quintptr(w->winId()))) {
            trayWindow_ = quintptr(w->winId());
            TrayClickFilter::instance().watch(trayWindow_, this);
            return;
        }
    }
#endif
}

void ctTray::unwatchTrayWindow() {
#ifdef ZEMBRA_TRAY_XCB
    if (trayWindow_ != 0) {
        TrayClickFilter::instance().unwatch(trayWindow_);
        trayWindow_ = 0;
    }
#endif
}

void ctTray::activated(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::DoubleClick) {
        // Qt's own XEmbed handling reports the second press of a left double
        // click this way (and no press for it).
        pendingButton_ = 0;
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT IconDblClick(1); }, Qt::QueuedConnection);
        return;
    }
    if (reason == QSystemTrayIcon::Unknown) {
        return;
    }
    buttonPressed(buttonOf(reason));
}

void ctTray::buttonPressed(std::int16_t nButton) {
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    const bool second =
        pendingButton_ == nButton && pendingSince_.isValid() && pendingSince_.elapsed() < interval;
    if (second) {
        pendingButton_ = 0;
    } else {
        pendingButton_ = nButton;
        pendingSince_.start();
    }
    // Raised from the loop, not from inside Qt's (or X's) event delivery, so
    // a handler may run a modal window.
    QMetaObject::invokeMethod(
        this,
        [this, nButton, second] {
            if (second) {
                Q_EMIT IconDblClick(nButton);
            } else {
                Q_EMIT IconClick(nButton);
            }
        },
        Qt::QueuedConnection);
}

} // namespace platform::ui
