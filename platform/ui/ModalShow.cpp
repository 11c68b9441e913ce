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

void postPresenter(QWidget* window) {
    QPointer<QWidget> guard(window);
    QTimer::singleShot(0, window, [guard] {
        if (guard && guard->isVisible() && presenter()) {
            presenter()(guard.data());
        }
    });
}

// Waits for the window's first show, then hands it over: a window that
// prepares itself before it shows (letting events run meanwhile) reaches the
// presenter only once it is up.
class ShowWatcher final : public QObject {
public:
    explicit ShowWatcher(QWidget* watched) : QObject(watched), watched_(watched) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == watched_ && event->type() == QEvent::Show) {
            watched_->removeEventFilter(this);
            postPresenter(watched_);
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* watched_;
};

// Hands the window to the tests' presenter once the modal loop runs; the
// watcher of a window not yet shown, which the caller drops when the window
// never showed.
QPointer<QObject> schedulePresenter(QWidget* window) {
    if (!presenter()) {
        return {};
    }
    if (window->isVisible()) {
        postPresenter(window);
        return {};
    }
    return new ShowWatcher(window);
}

} // namespace

int ShowModal(QWidget* window) {
    if (window == nullptr) {
        throw RuntimeError(errors::ObjectNotSet,
                           QStringLiteral("Object variable or With block variable not set"),
                           QStringLiteral("ShowModal"));
    }
    QPointer<QObject> watcher = schedulePresenter(window);
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        const int result = dialog->exec();
        delete watcher.data();
        return result;
    }
    QPointer<QWidget> guard(window);
    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    auto* hideWatcher = new HideWatcher(window, &loop);
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    if (window->isVisible()) {
        loop.exec(QEventLoop::DialogExec);
    }
    delete watcher.data();
    if (guard) {
        delete hideWatcher;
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
