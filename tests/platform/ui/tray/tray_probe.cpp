// Shows one tray icon and reports on standard output, one line each:
// "window <id>" once the icon is in the tray (or "notray" when no tray comes
// within ten seconds), "click <n>" and "dblclick <n>" for its events, and
// "modal-open" once a modal window runs. Commands on standard input:
// "modal" opens a modal window, "close" closes it, "quit" ends.
#include "platform/ui/ModalShow.h"
#include "platform/ui/ctTray.h"

#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

namespace {

void say(const QByteArray& line) {
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    QPixmap picture(22, 22);
    picture.fill(QColor(0xC1, 0x06, 0x06));
    platform::ui::ctTray tray;
    tray.setIcon(QIcon(picture));
    tray.setToolTipText(QStringLiteral("probe"));
    QObject::connect(&tray, &platform::ui::ctTray::IconClick,
                     [](std::int16_t b) { say("click " + QByteArray::number(b)); });
    QObject::connect(&tray, &platform::ui::ctTray::IconDblClick,
                     [](std::int16_t b) { say("dblclick " + QByteArray::number(b)); });

    // The tray host may still be starting: look for it until it is there.
    int tries = 0;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (platform::ui::ctTray::TrayAvailable()) {
            look.stop();
            tray.SetIcon();
            say("window " + QByteArray::number(qulonglong(tray.trayWindow())));
        } else if (++tries > 200) {
            look.stop();
            say("notray");
        }
    });
    look.start(50);

    QPointer<QDialog> modal;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            app.quit();
            return;
        }
        const QByteArrayList commands = QByteArray(buffer, int(n)).split('\n');
        for (const QByteArray& command : commands) {
            if (command == "modal" && !modal) {
                QTimer::singleShot(0, [&] {
                    QDialog dialog;
                    dialog.setWindowTitle(QStringLiteral("modal"));
                    // Away from the tray: without a window manager nothing
                    // else would place it.
                    dialog.setGeometry(300, 300, 200, 100);
                    modal = &dialog;
                    QTimer::singleShot(0, [] { say("modal-open"); });
                    platform::ui::ShowModal(&dialog);
                    say("modal-closed");
                });
            } else if (command == "close" && modal) {
                modal->reject();
            } else if (command == "quit") {
                if (modal) {
                    modal->reject();
                }
                QTimer::singleShot(0, &app, &QApplication::quit);
            }
        }
    });
    return app.exec();
}
