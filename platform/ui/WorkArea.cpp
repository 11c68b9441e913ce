/*
 * Reports the primary screen's usable and full areas and centres windows on the full one. An
 * installed provider replaces the result of GetWorkArea() only, so it has no effect on
 * CentreOnScreen().
 */
#include "platform/ui/WorkArea.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace platform::ui {
namespace {
WorkAreaProvider& provider() {
    static WorkAreaProvider p;
    return p;
}
} // namespace

std::optional<QRect> GetWorkArea() {
    if (const WorkAreaProvider& p = provider()) {
        return p();
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return std::nullopt;
    }
    return screen->availableGeometry();
}

std::optional<QRect> GetScreenArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return std::nullopt;
    }
    return screen->geometry();
}

void CentreOnScreen(QWidget* window) {
    const std::optional<QRect> screen = GetScreenArea();
    if (!screen || window == nullptr) {
        return;
    }
    // The screen's own origin is added because it need not be 0. A window 400 wide on a screen
    // 1920 wide starting at 0 goes to x = 760.
    window->move(screen->x() + (screen->width() - window->width()) / 2,
                 screen->y() + (screen->height() - window->height()) / 2);
}

WorkAreaProvider setWorkAreaProvider(WorkAreaProvider p) {
    WorkAreaProvider previous = std::move(provider());
    provider() = std::move(p);
    return previous;
}

} // namespace platform::ui
