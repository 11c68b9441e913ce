// Tests of the message box layer: answers, other threads and the presenter.

#include "platform/ui/MessageBox.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// Presses the button of the first message box that comes up, from the
// application's event loop.
class BoxAnswerer : public QObject {
public:
    // MsgBox blocks its caller, so the answer has to come from a timer, which the box's own event
    // loop keeps serving. Create the object before asking, on the application's thread.
    explicit BoxAnswerer(QMessageBox::StandardButton button) : button_(button) {
        connect(&timer_, &QTimer::timeout, this, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (box && box->isVisible()) {
                    // Text, title and thread are noted before the click, because the click ends
                    // the box and the pointer is not to be used after it.
                    seenText = box->text();
                    seenTitle = box->windowTitle();
                    seenOnAppThread = box->thread() == qApp->thread();
                    // The box must have the chosen button: button() returns null for one it lacks.
                    box->button(button_)->click();
                    timer_.stop();
                    return;
                }
            }
        });
        timer_.start(5);
    }
    QString seenText, seenTitle;
    bool seenOnAppThread = false;

private:
    QMessageBox::StandardButton button_;
    QTimer timer_;
};

TEST(MessageBox, RealBoxAnswersWithTheSystemsNumbers) {
    BoxAnswerer answerer(QMessageBox::No);
    EXPECT_EQ(MsgBox(u"Continue?"_qs, MsgBoxStyle::YesNo | MsgBoxStyle::Question, u"Zembra"_qs),
              MsgBoxResult::No);
    EXPECT_EQ(answerer.seenText, u"Continue?"_qs);
    EXPECT_EQ(answerer.seenTitle, u"Zembra"_qs);
}

TEST(MessageBox, BoxAskedFromAnotherThreadIsShownOnTheApplicationsThread) {
    BoxAnswerer answerer(QMessageBox::Yes);
    int answer = 0;
    QThread* worker =
        QThread::create([&] { answer = MsgBox(u"From a job"_qs, MsgBoxStyle::YesNo, u"ZembraCom"_qs); });
    // The box needs this thread's event loop. Waiting for the worker directly would block both
    // threads, each for the other.
    QEventLoop loop;
    // Connected before the start, so a quick finish cannot be missed.
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    // finished is emitted shortly before the thread has really ended, and a QThread must not be
    // deleted while running. After the wait, answer can also be read without a race.
    worker->wait();
    delete worker;
    EXPECT_EQ(answer, MsgBoxResult::Yes);
    EXPECT_EQ(answerer.seenText, u"From a job"_qs);
    EXPECT_TRUE(answerer.seenOnAppThread);
}

TEST(MessageBox, PresenterSeesEveryRequest) {
    QList<MessageBoxRequest> seen;
    setMessageBoxPresenter([&](const MessageBoxRequest& r) {
        seen.append(r);
        return MsgBoxResult::Cancel;
    });
    EXPECT_EQ(MsgBox(u"text"_qs, MsgBoxStyle::OKCancel | MsgBoxStyle::Critical, u"T"_qs),
              MsgBoxResult::Cancel);
    // Removed before the checks, since the lambda refers to a local list and a failing ASSERT
    // leaves the test at once.
    setMessageBoxPresenter({});
    ASSERT_EQ(seen.size(), 1);
    // OKCancel is 1 and Critical 16, and the presenter gets them combined as 17.
    EXPECT_EQ(seen[0].style, 17);
    EXPECT_EQ(seen[0].title, u"T"_qs);
}

} // namespace
