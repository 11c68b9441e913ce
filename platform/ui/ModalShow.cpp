#include "platform/ui/ModalShow.h"

#include "platform/core/RuntimeError.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace platform::ui {
namespace {

ModalPresenter& presenter() {
    static ModalPresenter p;
    return p;
}

// Ends a local event loop when the watched widget hides.
class HideWatcher final : public QObject {
public:
    HideWatcher(QWidget* watched, QEventLoop* loop) : QObject(watched), loop_(loop) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide) {
            loop_->quit();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop* loop_;
};

// Hands the window to the tests' presenter once the modal loop runs.
void schedulePresenter(QWidget* window) {
    if (!presenter()) {
        return;
    }
    QPointer<QWidget> guard(window);
    QTimer::singleShot(0, window, [guard] {
        if (guard && guard->isVisible() && presenter()) {
            presenter()(guard.data());
        }
    });
}

} // namespace

int ShowModal(QWidget* window) {
    if (window == nullptr) {
        throw RuntimeError(errors::ObjectNotSet,
                           QStringLiteral("Object variable or With block variable not set"),
                           QStringLiteral("ShowModal"));
    }
    schedulePresenter(window);
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        return dialog->exec();
    }
    QPointer<QWidget> guard(window);
    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    auto* watcher = new HideWatcher(window, &loop);
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    if (window->isVisible()) {
        loop.exec(QEventLoop::DialogExec);
    }
    if (guard) {
        delete watcher;
        guard->setWindowModality(Qt::NonModal);
    }
    return 0;
}

void ShowModeless(QWidget* window) {
    if (window == nullptr) {
        throw RuntimeError(errors::ObjectNotSet,
                           QStringLiteral("Object variable or With block variable not set"),
                           QStringLiteral("ShowModeless"));
    }
    window->setWindowModality(Qt::NonModal);
    window->show();
}

void PresentModal(QWidget* window) {
    if (window != nullptr) {
        schedulePresenter(window);
    }
}

ModalPresenter setModalPresenter(ModalPresenter p) {
    ModalPresenter previous = std::move(presenter());
    presenter() = std::move(p);
    return previous;
}

} // namespace platform::ui
