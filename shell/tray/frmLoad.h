#pragma once

#include "platform/ui/CommonDialog.h"
#include "platform/ui/FormInstance.h"

#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>

namespace platform::ui {
class ctDropMenu;
class ctImage;
class ctTray;
} // namespace platform::ui

// The tray host: a window that is never shown. It owns the notification-area
// icon with its menu, the connectivity timer, and lends its window icon and
// its file dialog to other windows.
class frmLoad final : public QWidget, public platform::ui::FormInstance<frmLoad> {
    Q_OBJECT
public:
    frmLoad();
    ~frmLoad() override;

    // Loads the host: makes ExitProgram the program's exit steps
    // (ProgramExit), puts the icon into the tray and shows the main window,
    // whose own load runs to its end before this returns.
    static frmLoad& Load();
    // The start routine's last steps: Load, then the timer is enabled, so the
    // first probe follows about 5 s later.
    static void Start();

    // One connectivity probe with the timer held off while it runs.
    void CheckInternetConnection();

    // The program's exit without its question: empties and releases the photo
    // set and the GDI+ token, unloads the main window and this host (the tray
    // icon goes) and ends the program.
    static void ExitProgram();

    [[nodiscard]] platform::ui::ctTray* ctTray1() const { return ctTray1_; }
    [[nodiscard]] platform::ui::ctDropMenu* mnuSystrayMenu() const { return mnuSystrayMenu_; }
    [[nodiscard]] QTimer* Timer1() const { return Timer1_; }
    [[nodiscard]] platform::ui::CommonDialog& cmdlg() { return cmdlg_; }

    // The tray icon's handlers (public for tests that raise them directly).
    void ctTray1_IconClick(std::int16_t nButton);
    void ctTray1_IconDblClick(std::int16_t nButton);
    void mnuSystrayMenu_ItemClick(int index);

    // Builds the menu afresh, as before every showing.
    void BuildMenu();

private:
    void iconPressed(std::int16_t nButton, bool doubleClick);
    void Timer1_Timer();

    platform::ui::ctTray* ctTray1_;
    platform::ui::ctImage* pictures_;
    platform::ui::ctDropMenu* mnuSystrayMenu_;
    QTimer* Timer1_;
    platform::ui::CommonDialog cmdlg_;
};

namespace modMain {
// The tray menu's fixed flat look in its six colours.
void StyleSystrayMenu(platform::ui::ctDropMenu& menu);
} // namespace modMain
