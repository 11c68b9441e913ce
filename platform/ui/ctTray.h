#pragma once

#include <QElapsedTimer>
#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <cstdint>
#include <functional>
#include <memory>

// The notification-area icon. SetIcon puts it into the desktop's tray,
// RemoveIcon takes it out. Every press of a mouse button on the icon raises
// IconClick(nButton) (1 left, 2 right, 4 middle); a second press of the same
// button within the desktop's double-click interval raises IconDblClick
// instead. The events are raised from the event loop, also while a modal
// window runs its own loop.
//
// On an XEmbed tray (X11) the icon's window is watched below Qt's event
// handling, because Qt drops clicks on it while a modal window is up. A
// StatusNotifierItem tray (over D-Bus) reports activations, never double
// clicks: the double click is made here from two activations in time.
namespace platform::ui {

class ctTray final : public QObject {
    Q_OBJECT
public:
    explicit ctTray(QObject* parent = nullptr);
    ~ctTray() override;

    [[nodiscard]] QIcon Icon() const { return icon_; }
    void setIcon(const QIcon& icon);
    [[nodiscard]] QString ToolTipText() const { return tip_; }
    void setToolTipText(const QString& text);

    // Puts the icon into the notification area (or refreshes it there).
    void SetIcon();
    void RemoveIcon();
    [[nodiscard]] bool IconShown() const;

    // Whether the desktop has a notification area at all.
    [[nodiscard]] static bool TrayAvailable();
    // A test seam: while set, TrayAvailable answers what it returns. Returns
    // the one set before.
    using TrayAvailability = std::function<bool()>;
    static TrayAvailability setTrayAvailability(TrayAvailability answer);

    // The icon's own X window on an XEmbed tray, 0 otherwise (for tests
    // that click it from outside).
    [[nodiscard]] quintptr trayWindow() const { return trayWindow_; }
    // The Qt icon beneath, for tests that raise its activations.
    [[nodiscard]] QSystemTrayIcon* systemTrayIcon() const { return sysIcon_.get(); }

    // A press of this button (1, 2 or 4) arrived; raises the events.
    void buttonPressed(std::int16_t nButton);

Q_SIGNALS:
    void IconClick(std::int16_t nButton);
    void IconDblClick(std::int16_t nButton);

private:
    void activated(QSystemTrayIcon::ActivationReason reason);
    void watchTrayWindow();
    void unwatchTrayWindow();

    std::unique_ptr<QSystemTrayIcon> sysIcon_;
    QIcon icon_;
    QString tip_;
    quintptr trayWindow_ = 0;
    std::int16_t pendingButton_ = 0; // the press a second one would pair with
    QElapsedTimer pendingSince_;
};

} // namespace platform::ui
