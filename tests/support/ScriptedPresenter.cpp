/*
 * Answers the modal windows and message boxes of the code under test from a queue of expected
 * steps. The constructor puts its own handlers in place of the current presenters and the
 * destructor puts those back. A handler compares what appears with the front step; on a match it
 * removes the step under the mutex and runs the answer after releasing it, as an answer may bring
 * up the next window. Anything else fails the test and is closed or cancelled, with the step left
 * in the queue. A timer closes what is still open once the time limit has passed.
 */
#include "ScriptedPresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMutexLocker>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using platform::ui::MessageBoxRequest;
namespace MsgBoxStyle = platform::ui::MsgBoxStyle;
namespace MsgBoxResult = platform::ui::MsgBoxResult;

// The answer of a box nobody expected: the button that cancels.
int cancellingAnswer(int style) {
    // The low three bits choose the buttons; the mask removes the icon and other flags, so 64 is
    // treated like 0.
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

// reject() ends a dialog's own event loop with the cancel result. A window may refuse close(), so
// hide() makes sure that it disappears and its caller can go on.
void closeWindow(QWidget* window) {
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->reject();
    }
    window->close();
    window->hide();
}

bool matches(const ScriptedPresenter::Window& m, const QWidget* w) {
    return (m.objectName.isEmpty() || w->objectName() == m.objectName) &&
           (m.className.isEmpty() || w->inherits(m.className.toLatin1().constData())) &&
           (m.title.isEmpty() || w->windowTitle() == m.title);
}

// The style is compared as a whole, icon bits included, so an expected 48 does not match a box of
// style 49.
bool matches(const ScriptedPresenter::Box& m, const MessageBoxRequest& r) {
    return (m.prompt.isEmpty() || r.prompt == m.prompt) && (m.style < 0 || r.style == m.style) &&
           (m.title.isEmpty() || r.title == m.title);
}

QString describeBox(const MessageBoxRequest& r) {
    // The last two texts go in with one arg() call, so a "%1" or "%3" inside a title or prompt is
    // not taken for a place marker.
    return QStringLiteral("box %1 '%2': %3").arg(r.style).arg(r.title, r.prompt);
}

} // namespace

// The handlers and the timer hold this object's address, so it must stay where it is until the
// destructor has run. With nested presenters, the inner one must go first for the right handlers
// to come back.
ScriptedPresenter::ScriptedPresenter(int timeLimitMs) : limit_(std::make_unique<QTimer>()) {
    previousModal_ = platform::ui::setModalPresenter([this](QWidget* w) { presentWindow(w); });
    previousBox_ =
        platform::ui::setMessageBoxPresenter([this](const MessageBoxRequest& r) { return presentBox(r); });
    limit_->setSingleShot(true);
    QObject::connect(limit_.get(), &QTimer::timeout, [this, timeLimitMs] {
        // Later ticks of the repeating timer skip the report. The flag also tells the handlers to
        // close new windows without adding further failures.
        if (!expired_) {
            expired_ = true;
            QStringList open;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->isVisible()) {
                    open.append(describe(w));
                }
            }
            ADD_FAILURE() << "GUI script: time limit of " << timeLimitMs << " ms reached; open windows: ["
                          << open.join(QStringLiteral(", ")).toStdString() << "]; still expected: ["
                          << expectedText().toStdString() << "]";
        }
        closeAll();
        // Whatever the code shows next is closed too, until the test ends.
        limit_->setSingleShot(false);
        limit_->start(100);
    });
    limit_->start(timeLimitMs);
}

ScriptedPresenter::~ScriptedPresenter() {
    // Stops the timer and reports missing steps while this object's handlers are still installed;
    // it does nothing if the test has already called it.
    finish();
    platform::ui::setModalPresenter(std::move(previousModal_));
    platform::ui::setMessageBoxPresenter(std::move(previousBox_));
}

ScriptedPresenter& ScriptedPresenter::expectWindow(Window match, WindowAnswer answer) {
    QMutexLocker lock(&mutex_);
    // A window step leaves the box answer empty, and a box step the window answer; the variant
    // tells the two kinds apart.
    steps_.push_back(Step{std::move(match), std::move(answer), {}});
    return *this;
}

ScriptedPresenter& ScriptedPresenter::expectMessageBox(Box match, int answer) {
    // Takes no lock here: the overload it calls does, and the mutex is not recursive.
    return expectMessageBox(std::move(match), [answer](const MessageBoxRequest&) { return answer; });
}

ScriptedPresenter& ScriptedPresenter::expectMessageBox(Box match, BoxAnswer answer) {
    QMutexLocker lock(&mutex_);
    steps_.push_back(Step{std::move(match), {}, std::move(answer)});
    return *this;
}

// The first call closes the script, and later ones return at once. From then on a window that
// appears is a failure, unless the time limit had already passed.
void ScriptedPresenter::finish() {
    QMutexLocker lock(&mutex_);
    if (finished_) {
        return;
    }
    finished_ = true;
    limit_->stop();
    if (!steps_.empty()) {
        // The text is collected under the lock, and the failure is reported after its release.
        const QString missing = expectedText();
        lock.unlock();
        ADD_FAILURE() << "GUI script: expected but never shown: [" << missing.toStdString() << "]";
    }
}

bool ScriptedPresenter::done() const {
    QMutexLocker lock(&mutex_);
    return steps_.empty();
}

QStringList ScriptedPresenter::seen() const {
    QMutexLocker lock(&mutex_);
    return seen_;
}

QString ScriptedPresenter::describe(const QWidget* w) {
    QString text = QStringLiteral("window ") + QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) {
        text += QStringLiteral(" #") + w->objectName();
    }
    return text + QStringLiteral(" '") + w->windowTitle() + QLatin1Char('\'');
}

QString ScriptedPresenter::describeStep(const Step& step) const {
    if (const auto* w = std::get_if<Window>(&step.match)) {
        return QStringLiteral("window class '%1' name '%2' title '%3'")
            .arg(w->className, w->objectName, w->title);
    }
    const auto& b = std::get<Box>(step.match);
    return QStringLiteral("box %1 '%2': %3").arg(b.style).arg(b.title, b.prompt);
}

// Takes no lock of its own, because finish() calls it with the non-recursive mutex already held.
QString ScriptedPresenter::expectedText() const {
    QStringList parts;
    for (const Step& s : steps_) {
        parts.append(describeStep(s));
    }
    return parts.join(QStringLiteral(", "));
}

// Compares the window with the front step alone, so the order of the script is binding. A mismatch
// keeps the step, and the window expected there can still come later.
void ScriptedPresenter::presentWindow(QWidget* window) {
    const QString description = describe(window);
    WindowAnswer answer;
    QString failure;
    {
        QMutexLocker lock(&mutex_);
        seen_.append(description);
        // After the time limit the failure text stays empty: the window is closed silently, since
        // the timeout has been reported.
        if (expired_ || finished_) {
            failure = finished_ && !expired_ ? QStringLiteral("after the script ended") : QString();
        } else if (!steps_.empty() && std::holds_alternative<Window>(steps_.front().match) &&
                   matches(std::get<Window>(steps_.front().match), window)) {
            answer = std::move(steps_.front().windowAnswer);
            steps_.pop_front();
        } else {
            failure = steps_.empty() ? QStringLiteral("nothing more") : describeStep(steps_.front());
        }
    }
    if (answer) {
        // Runs without the lock, because an answer such as a click can open another window and
        // enter this function again.
        answer(window);
        return;
    }
    // A matched step with an empty answer also gets here; it has no failure text, so its window is
    // just closed.
    if (!failure.isEmpty()) {
        ADD_FAILURE() << "GUI script: unexpected " << description.toStdString()
                      << "; expected: " << failure.toStdString();
    }
    closeWindow(window);
}

// Works like presentWindow(), but the caller needs a button value: an unexpected box gets the
// cancelling one, which lets the code under test leave by its cancel path.
int ScriptedPresenter::presentBox(const MessageBoxRequest& request) {
    const QString description = describeBox(request);
    BoxAnswer answer;
    QString failure;
    {
        QMutexLocker lock(&mutex_);
        seen_.append(description);
        if (expired_ || finished_) {
            failure = finished_ && !expired_ ? QStringLiteral("after the script ended") : QString();
        } else if (!steps_.empty() && std::holds_alternative<Box>(steps_.front().match) &&
                   matches(std::get<Box>(steps_.front().match), request)) {
            answer = std::move(steps_.front().boxAnswer);
            steps_.pop_front();
        } else {
            failure = steps_.empty() ? QStringLiteral("nothing more") : describeStep(steps_.front());
        }
    }
    if (answer) {
        return answer(request);
    }
    if (!failure.isEmpty()) {
        ADD_FAILURE() << "GUI script: unexpected " << description.toStdString()
                      << "; expected: " << failure.toStdString();
    }
    return cancellingAnswer(request.style);
}

void ScriptedPresenter::closeAll() {
    // An open pop-up goes first, as it holds the mouse and keyboard input.
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
    }
    // Innermost modal window first: closing it lets its caller go on.
    for (int guard = 0; guard < 64; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            break;
        }
        closeWindow(modal);
    }
    // Windows that are not modal are left for last.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible()) {
            closeWindow(w);
        }
    }
}

// Fits dialogs alone; other widgets have no accept(), so they fail the test and are closed to keep
// the caller from waiting.
ScriptedPresenter::WindowAnswer ScriptedPresenter::accept() {
    return [](QWidget* w) {
        if (auto* d = qobject_cast<QDialog*>(w)) {
            d->accept();
        } else {
            ADD_FAILURE() << "GUI script: accept() given " << describe(w).toStdString();
            closeWindow(w);
        }
    };
}

// Also works on a window that is no dialog, which is then simply closed.
ScriptedPresenter::WindowAnswer ScriptedPresenter::reject() {
    return [](QWidget* w) { closeWindow(w); };
}

// Unlike reject(), this begins with the close event even for a dialog, as the window's own close
// button would.
ScriptedPresenter::WindowAnswer ScriptedPresenter::close() {
    return [](QWidget* w) {
        w->close();
        w->hide();
    };
}

ScriptedPresenter::WindowAnswer ScriptedPresenter::click(const QString& childName) {
    // The name is captured by value, since the answer runs long after click() has returned.
    return [childName](QWidget* w) {
        auto* child = w->findChild<QWidget*>(childName);
        if (child == nullptr) {
            ADD_FAILURE() << "GUI script: " << describe(w).toStdString() << " has no child '"
                          << childName.toStdString() << "'";
            closeWindow(w);
            return;
        }
        // Buttons are clicked through their own method, which has no effect on a disabled button;
        // other widgets get a simulated mouse click at their centre.
        if (auto* button = qobject_cast<QAbstractButton*>(child)) {
            button->click();
        } else {
            QTest::mouseClick(child, Qt::LeftButton);
        }
    };
}

ScriptedPresenter::WindowAnswer ScriptedPresenter::chooseFiles(const QStringList& paths) {
    return [paths](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        // This is the name of the input field in Qt's own file dialog, so a native dialog of the
        // platform cannot be answered this way.
        auto* edit = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (edit == nullptr || paths.isEmpty()) {
            ADD_FAILURE() << "GUI script: chooseFiles() given " << describe(w).toStdString();
            closeWindow(w);
            return;
        }
        // The file-name field takes one name as it is and several as a list
        // of quoted names, as a user types them.
        QString text = paths.front();
        if (paths.size() > 1) {
            // Two paths a.jpg and b.jpg become "a.jpg" "b.jpg".
            text = QLatin1Char('"') + paths.join(QStringLiteral("\" \"")) + QLatin1Char('"');
        }
        edit->setText(text);
        // QFileDialog declares accept() protected, whereas QDialog has it public; the call is
        // virtual, so the file dialog's own version and its checks still run.
        static_cast<QDialog*>(dialog)->accept();
        // A dialog that is still visible did not accept the names, for instance because a file
        // does not exist.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "GUI script: the file dialog refused " << text.toStdString();
            closeWindow(dialog);
        }
    };
}

ScriptedPresenter::WindowAnswer ScriptedPresenter::chooseMenuItem(int index) {
    return [index](QWidget* w) {
        auto* menu = qobject_cast<QMenu*>(w);
        // The null test must come first, as the last condition uses the menu. Separators are
        // actions as well and count in the index.
        if (menu == nullptr || index < 1 || index > menu->actions().size()) {
            ADD_FAILURE() << "GUI script: chooseMenuItem(" << index << ") given "
                          << describe(w).toStdString();
            closeWindow(w);
            return;
        }
        // Index 1 is action 0. Making the action active and pressing Return triggers it and closes
        // the menu as a user's choice would.
        menu->setActiveAction(menu->actions().at(index - 1));
        QTest::keyClick(menu, Qt::Key_Return);
    };
}
