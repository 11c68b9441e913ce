#include "platform/ui/ModalShow.h"

#include "platform/core/RuntimeError.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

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

// Hands the window to the tests' presenter once the modal loop runs. A
// window that loads as it is shown (and lets events run meanwhile) is not
// visible yet when the first pass comes: it is looked at again on the next
// pass, for as long as its modal show lasts.
void presentWhenVisible(const QPointer<QWidget>& guard, const std::shared_ptr<bool>& showing) {
    QTimer::singleShot(0, guard.data(), [guard, showing] {
        if (!guard || !*showing || !presenter()) {
            return;
        }
        if (!guard->isVisible()) {
            presentWhenVisible(guard, showing);
            return;
        }
        presenter()(guard.data());
    });
}

std::shared_ptr<bool> schedulePresenter(QWidget* window) {
    auto showing = std::make_shared<bool>(true);
    if (presenter()) {
        presentWhenVisible(QPointer<QWidget>(window), showing);
    }
    return showing;
}

// Marks the end of a modal show, so that its window is not looked at again.
class ShowingFlag {
public:
    explicit ShowingFlag(std::shared_ptr<bool> flag) : flag_(std::move(flag)) {}
    ~ShowingFlag() { *flag_ = false; }
    ShowingFlag(const ShowingFlag&) = delete;
    ShowingFlag& operator=(const ShowingFlag&) = delete;

private:
    std::shared_ptr<bool> flag_;
};

} // namespace

int ShowModal(QWidget* window) {
    if (window == nullptr) {
        throw RuntimeError(errors::ObjectNotSet,
                           QStringLiteral("Object variable or With block variable not set"),
                           QStringLiteral("ShowModal"));
    }
    const ShowingFlag showing(schedulePresenter(window));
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
    if (window != nullptr && presenter()) {
        // The caller's own loop follows at once: the window is visible by
        // the first pass, or never looked at.
        QPointer<QWidget> guard(window);
        QTimer::singleShot(0, window, [guard] {
            if (guard && guard->isVisible() && presenter()) {
                presenter()(guard.data());
            }
        });
    }
}

ModalPresenter setModalPresenter(ModalPresenter p) {
    ModalPresenter previous = std::move(presenter());
    presenter() = std::move(p);
    return previous;
}

} // namespace platform::ui
