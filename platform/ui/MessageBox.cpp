/*
 * Answers a message box request by one of four routes, tried in order: an installed presenter, the
 * error stream when there is no widget application, a box on the current thread, or a box run on
 * the application's thread while the caller blocks. The style number is split by masks, its low
 * three bits choosing the buttons and bits 4 to 6 the icon. The presenter is the state shared
 * between threads, and the mutex guards it.
 */
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QMutex>
#include <QThread>
#include <cstdio>

namespace platform::ui {
namespace {

QMutex presenterMutex;

// Callers hold presenterMutex for as long as they use the returned reference.
MessageBoxPresenter& presenter() {
    static MessageBoxPresenter p;
    return p;
}

// The answer of a box that cannot be shown: the button that cancels.
int unshownAnswer(int style) {
    // Style 36 is 32 + 4: the mask leaves 4, a Yes/No box, which has no Cancel, so the answer is
    // No (7).
    switch (style & 0x7) {
    case MsgBoxStyle::OKCancel:
    case MsgBoxStyle::YesNoCancel:
        return MsgBoxResult::Cancel;
    case MsgBoxStyle::YesNo:
        return MsgBoxResult::No;
    default:
        return MsgBoxResult::OK;
    }
}

int showRealBox(const MessageBoxRequest& request) {
    QMessageBox box;
    box.setWindowTitle(request.title.isEmpty() ? QCoreApplication::applicationName() : request.title);
    box.setText(request.prompt);
    // The icon values are not separate flags: 48 has the bits of both 16 and 32, so the masked
    // field is compared as a whole.
    switch (request.style & 0x70) {
    case MsgBoxStyle::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case MsgBoxStyle::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MsgBoxStyle::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgBoxStyle::Information:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    switch (request.style & 0x7) {
    case MsgBoxStyle::OKCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MsgBoxStyle::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case MsgBoxStyle::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    // The box has no parent window to stay in front of, so without this hint other windows could
    // cover it.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    switch (box.exec()) {
    case QMessageBox::Cancel:
        return MsgBoxResult::Cancel;
    case QMessageBox::Yes:
        return MsgBoxResult::Yes;
    case QMessageBox::No:
        return MsgBoxResult::No;
    default:
        // A box closed by its title bar answers as its cancelling button would.
        if ((request.style & 0x7) == MsgBoxStyle::YesNo) {
            return MsgBoxResult::No;
        }
        // OK has no case of its own above, so it also arrives here and is told apart by the button
        // clicked.
        if ((request.style & 0x7) == MsgBoxStyle::OKCancel ||
            (request.style & 0x7) == MsgBoxStyle::YesNoCancel) {
            return box.clickedButton() == box.button(QMessageBox::Ok) ? MsgBoxResult::OK
                                                                      : MsgBoxResult::Cancel;
        }
        return MsgBoxResult::OK;
    }
}

} // namespace

int MsgBox(const QString& prompt, int style, const QString& title) {
    const MessageBoxRequest request{prompt, style, title};
    MessageBoxPresenter p;
    {
        // The presenter is copied under the lock and called after its release, so it may itself
        // call MsgBox or replace the presenter without deadlocking on this non-recursive mutex.
        QMutexLocker lock(&presenterMutex);
        p = presenter();
    }
    if (p) {
        return p(request);
    }
    // The cast gives null both for a missing application and for a plain QCoreApplication.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) {
        // A program without windows (or before its application exists)
        // cannot show a box: the text goes to the error stream instead.
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(prompt));
        return unshownAnswer(style);
    }
    // A blocking queued call to the thread it is made from would deadlock, so this case shows the
    // box directly.
    if (QThread::currentThread() == app->thread()) {
        return showRealBox(request);
    }
    // Windows live on the application's thread: the box is shown there while
    // the calling thread waits for the answer.
    int answer = unshownAnswer(style);
    // Capturing locals by reference works because the call returns only after the lambda has run;
    // that takes a running event loop on the application's thread.
    QMetaObject::invokeMethod(
        app, [&] { answer = showRealBox(request); }, Qt::BlockingQueuedConnection);
    return answer;
}

MessageBoxPresenter setMessageBoxPresenter(MessageBoxPresenter p) {
    QMutexLocker lock(&presenterMutex);
    MessageBoxPresenter previous = std::move(presenter());
    // A moved-from function has an unspecified value, so the slot is assigned anew under the same
    // lock.
    presenter() = std::move(p);
    return previous;
}

} // namespace platform::ui
