// The main window's frame: dragging, the colours under the mouse, hiding,
// the Exit button, the link to the maker's web site and a close by the system.
#include "foundation/ProgramState.h"
#include "foundation/ServicesConfig.h"
#include "foundation/windows/DragForm.h"
#include "platform/shell/ShellOpen.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ProgramEnd.h"
#include "platform/ui/ctTray.h"
#include "shell/main_window/CrossLabel.h"
#include "shell/main_window/frmUploadTo.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>

void frmUploadTo::mousePressEvent(QMouseEvent* event) {
    // The background, and the plain labels lying on it, drag the window.
    if (event->button() == Qt::LeftButton) {
        modGeneric::DragForm(this);
    }
    event->accept();
}

void frmUploadTo::mouseMoveEvent(QMouseEvent* event) {
    restCrossColours();
    QWidget::mouseMoveEvent(event);
}

void frmUploadTo::btnClose_MouseDown(Qt::MouseButton button) {
    rightButton_ = button == Qt::RightButton;
}

void frmUploadTo::btnClose_Click() {
    if (rightButton_) {
        return;
    }
    // The program stays in the tray; a desktop without one keeps the
    // window on its task bar, as hiding would leave no way back.
    if (platform::ui::ctTray::TrayAvailable()) {
        hide();
    } else {
        showMinimized();
    }
}

void frmUploadTo::cmdCancel_Click() {
    using namespace platform::ui;
    const int answer =
        MsgBox(QStringLiteral("Are you sure? Why not keep Zembra on, and do things in a Zembra?"),
               MsgBoxStyle::YesNo | MsgBoxStyle::Question, QStringLiteral("Zembra"));
    if (answer != MsgBoxResult::Yes) {
        return;
    }
    Unload();
    End(0);
}

void frmUploadTo::lblLimitation_Click() {
    // The maker's web site when it is set, else the program's own page. Only
    // a web address, a local folder or one of the own pages opens.
    QString site = ServicesConfig::value(QStringLiteral("Maker"), QStringLiteral("WebSite"));
    if (site.isEmpty()) {
        site = ProgramState.strResourcesPath + QStringLiteral("limitations.html");
    }
    (void)platform::shell::ShellOpen(site);
}

bool frmUploadTo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblLimitation_) {
        if (event->type() == QEvent::MouseButtonPress) {
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton &&
                lblLimitation_->rect().contains(mouse->position().toPoint())) {
                lblLimitation_Click();
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmUploadTo::closeEvent(QCloseEvent* event) {
    // A close by the system unloads the window; the program stays in the tray
    // and the next show loads it anew. During the load the unload waits for
    // the load's end.
    event->accept();
    if (loading_) {
        unloadAfterLoad_ = true;
        showAfterLoad_ = false;
        return;
    }
    FormInstance<frmUploadTo>::Unload(this);
    Form_Unload();
}
