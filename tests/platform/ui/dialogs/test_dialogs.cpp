// Tests of twips and modal showing of widgets and dialogs.

#include "platform/core/RuntimeError.h"
#include "platform/ui/DialogStyle.h"
#include "platform/ui/FormInstance.h"
#include "platform/ui/ModalShow.h"
#include "platform/ui/TopMost.h"
#include "platform/ui/Twips.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QDialog>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using namespace platform::ui;

namespace {
// Installs a presenter, the callback that gets the window once it is shown modally. The end of the
// scope clears it and does not restore an earlier one, so scopes must follow one another, not
// nest.
class PresenterScope {
public:
    explicit PresenterScope(ModalPresenter p) { setModalPresenter(std::move(p)); }
    ~PresenterScope() { setModalPresenter({}); }
};

// A type of its own, because `FormInstance` is used here per type and other tests must not share
// its slot.
class Sample final : public QDialog {};
} // namespace

TEST(Twips, FifteenToAPixelRoundingToTheNearest) {
    EXPECT_EQ(TwipsPerPixelX(), 15);
    EXPECT_EQ(TwipsPerPixelY(), 15);
    EXPECT_EQ(TwipsToPixelsX(12000), 800);
    EXPECT_EQ(TwipsToPixelsY(7380), 492);
    EXPECT_EQ(TwipsToPixelsY(885), 59);
    // 2602 / 15 is 173.47, so it goes down to 173. The other values divide evenly, the negative
    // one included.
    EXPECT_EQ(TwipsToPixelsX(2602), 173);
    EXPECT_EQ(TwipsToPixelsX(-300), -20);
    QWidget w;
    // Left, top, width and height are each divided by 15: 100, 40, 200 and 100 pixels.
    MoveTwips(&w, 1500, 600, 3000, 1500);
    EXPECT_EQ(w.geometry(), QRect(100, 40, 200, 100));
    EXPECT_EQ(WidthTwips(&w), 3000);
    EXPECT_EQ(TopTwips(&w), 600);
}

// A plain widget has no result of its own, so the loop has to end when the widget is hidden or
// destroyed, and hiding it gives 0.
TEST(ModalShow, PlainWidgetLoopEndsOnHideOrDestruction) {
    QWidget hidden;
    {
        PresenterScope scope([](QWidget* w) {
            EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
            w->hide();
        });
        EXPECT_EQ(ShowModal(&hidden), 0);
    }
    // The modality is set for the duration of the call alone and is put back afterwards.
    EXPECT_EQ(hidden.windowModality(), Qt::NonModal);

    // On the heap, since the presenter deletes it. The `QPointer` turns null at that moment, so
    // the test never has to touch the dead widget.
    auto* doomed = new QWidget;
    PresenterScope scope([](QWidget* w) { w->deleteLater(); });
    QPointer<QWidget> guard(doomed);
    ShowModal(doomed);
    EXPECT_TRUE(guard.isNull());
}

// For a dialog its own result code comes back. A null window raises an error before any loop
// starts.
TEST(ModalShow, DialogResultAndNoWindow) {
    QDialog dialog;
    PresenterScope scope([](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
    EXPECT_EQ(ShowModal(&dialog), QDialog::Accepted);
    EXPECT_THROW(ShowModal(nullptr), platform::RuntimeError);
    EXPECT_THROW(ShowModeless(nullptr), platform::RuntimeError);
}

// A dialog that prepares itself as it is shown, letting events run before
// it is up: the presenter gets it only once it is visible and prepared.
TEST(ModalShow, DialogPreparingBeforeItShowsIsPresentedOnceUp) {
    // Stands for a dialog that runs the event loop inside its own `setVisible`. A presenter that
    // was merely queued would then be called too early, while the dialog is still hidden.
    class Preparing final : public QDialog {
    public:
        bool prepared = false;
        void setVisible(bool visible) override {
            // The flag lets the preparation run once, on the first showing. Hiding the dialog goes
            // straight to the base class.
            if (visible && !prepared) {
                QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents();
                prepared = true;
            }
            QDialog::setVisible(visible);
        }
    };
    Preparing dialog;
    int presented = 0;
    bool preparedWhenPresented = false;
    PresenterScope scope([&](QWidget* w) {
        ++presented;
        // Noted inside the callback, because the dialog is hidden again by the time `ShowModal`
        // returns.
        preparedWhenPresented = static_cast<Preparing*>(w)->prepared && w->isVisible();
        static_cast<QDialog*>(w)->accept();
    });
    // Never presented: the test ends instead of waiting for ever.
    QTimer::singleShot(10000, &dialog, [&dialog] { dialog.reject(); });
    EXPECT_EQ(ShowModal(&dialog), QDialog::Accepted);
    // Exactly once: neither skipped nor repeated because of the events handled during the
    // preparation.
    EXPECT_EQ(presented, 1);
    EXPECT_TRUE(preparedWhenPresented);
}

TEST(TopMost, VisibleModalDialogStaysUpAndKeepsItsPlace) {
    QDialog dialog;
    dialog.setGeometry(50, 60, 200, 100);
    bool visibleAfter = false;
    QRect geometryAfter;
    PresenterScope scope([&](QWidget* w) {
        // Called while the modal loop is running, which is the case where a hidden window would
        // end it.
        SetWindowTopMost(w);
        visibleAfter = w->isVisible();
        geometryAfter = w->geometry();
        // Accepts on a later pass of the event loop, so the loop has to survive the change first.
        // Accepting at once could cover up a loop that was already ending.
        QTimer::singleShot(0, w, [w] { static_cast<QDialog*>(w)->accept(); });
    });
    // A dialog whose flags change while up would be hidden, ending its loop
    // with "rejected".
    EXPECT_EQ(ShowModal(&dialog), QDialog::Accepted);
    EXPECT_TRUE(visibleAfter);
    EXPECT_EQ(geometryAfter, QRect(50, 60, 200, 100));
    EXPECT_TRUE(IsWindowTopMost(&dialog));

    // The setting also works on a window that is not up, and must not show it.
    QWidget hidden;
    SetWindowTopMost(&hidden);
    EXPECT_TRUE(IsWindowTopMost(&hidden));
    EXPECT_FALSE(hidden.isVisible());
}

// The label's colour follows enter and leave events, and a click needs a left press and release
// that are both on the label.
TEST(DialogStyle, CloseLabelTurnsGreyUnderTheMouseAndClicksOnRelease) {
    StyledDialog dialog;
    dialog.resize(300, 120);
    auto* close = new CloseLabel(&dialog);
    close->setGeometry(272, 2, 26, 26);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(close->currentColor(), DialogColors::Frame);
    EXPECT_EQ(close->toolTip(), QStringLiteral("Close"));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(close, &enter);
    EXPECT_EQ(close->currentColor(), QColor(0xA7, 0xA7, 0xA7));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(close, &leave);
    EXPECT_EQ(close->currentColor(), QColor(0xC1, 0x06, 0x06));

    QSignalSpy clicks(close, &CloseLabel::clicked);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
    QTest::mouseClick(close, Qt::RightButton);
    EXPECT_EQ(clicks.count(), 1) << "only the left button closes";
    QTest::mousePress(close, Qt::LeftButton, {}, QPoint(5, 5));
    // The label is 26 by 26, so (60, 60) is outside it.
    QTest::mouseRelease(close, Qt::LeftButton, {}, QPoint(60, 60));
    EXPECT_EQ(clicks.count(), 1) << "a press dragged off the label is no click";

    auto* title = new TitleStrip(QStringLiteral("Zembra"), &dialog);
    title->setGeometry(2, 2, 270, 26);
    // A child added after its parent was shown stays hidden until it is shown itself.
    title->show();
    QSignalSpy presses(title, &TitleStrip::pressed);
    QTest::mousePress(title, Qt::RightButton);
    QTest::mousePress(title, Qt::LeftButton);
    // Two presses, one signal: the right button does not count.
    EXPECT_EQ(presses.count(), 1);
    EXPECT_EQ(title->palette().color(QPalette::WindowText), DialogColors::Frame);
}

TEST(DialogStyle, FrameIsRedAroundALightPanel) {
    StyledDialog dialog;
    dialog.resize(120, 80);
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    // `grab` renders the dialog without showing it. The image is 120 by 80, so (0, 40) lies on the
    // left edge, (119, 79) is the last corner and (60, 40) is the middle.
    const QImage image = dialog.grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 40), DialogColors::Frame);
    EXPECT_EQ(image.pixelColor(119, 79), DialogColors::Frame);
    EXPECT_EQ(image.pixelColor(60, 40), DialogColors::Panel);
}

// The slot and the window end at different times: `Unload` empties the slot at once but leaves the
// deletion to the event loop, so code still running in the window can finish.
TEST(FormInstance, OneWindowCreatedOnFirstUseAndAfreshAfterUnload) {
    EXPECT_FALSE(FormInstance<Sample>::IsLoaded());
    Sample& first = FormInstance<Sample>::Get();
    EXPECT_EQ(&FormInstance<Sample>::Get(), &first);
    QPointer<Sample> old(&first);
    FormInstance<Sample>::Unload(&first);
    EXPECT_FALSE(FormInstance<Sample>::IsLoaded()) << "unloading empties the slot at once";
    EXPECT_FALSE(old.isNull()) << "the window itself goes when control is back in the event loop";
    // There is no event loop in this test, so the pending deletion has to be delivered explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    Sample& second = FormInstance<Sample>::Get();
    EXPECT_TRUE(FormInstance<Sample>::IsLoaded());
    // Without an argument the current window is unloaded. Delivering the deletion afterwards
    // leaves nothing behind for later tests.
    FormInstance<Sample>::Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    (void)second;
}
