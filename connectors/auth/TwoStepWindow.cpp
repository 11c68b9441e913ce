/*
 * Builds the shared two-step window from a caption and a list of texts, and turns each way of
 * closing it into one OK call on the caller. The buttons go through answer and other closes go
 * straight to done; both meet in done, where answered_ keeps a second call from going out. After
 * the base class has closed the dialog, the derived class unloads it. Presses on the form, the
 * frame and the title start a drag, while presses on the body texts are swallowed.
 */
#include "connectors/auth/TwoStepWindow.h"

#include "button/qvButton.h"
#include "connectors/auth/AuthorizeCaller.h"
#include "foundation/windows/DragForm.h"
#include "platform/ui/Twips.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace connectors {
namespace {
using platform::ui::MoveTwips;

constexpr int FormWidth = 6300;
constexpr int TitleHeight = 420;
constexpr int TextLeft = 300;
constexpr int TextTop = 660;
constexpr int TextGap = 150;
constexpr int ButtonHeight = 420;
constexpr int CancelWidth = 1200;
constexpr int ButtonGap = 150;
constexpr int BottomMargin = 270;
} // namespace

// Lays the window out from top to bottom in twips. The height of the form follows from the
// measured texts, so the buttons and the form are placed after the label loop.
TwoStepWindow::TwoStepWindow(const QString& name, const QString& mainCaption, const QStringList& texts)
    : fraDropbox_(new QFrame(this)),
      label2_(new platform::ui::TitleStrip(QStringLiteral("Authorize"), fraDropbox_)),
      cmdMain_(MakeDialogButton(this, mainCaption)),
      cmdCancel_(MakeDialogButton(this, QStringLiteral("Cancel"))) {
    setObjectName(name);
    setWindowTitle(QStringLiteral("Zembra"));
    fraDropbox_->setObjectName(QStringLiteral("fraDropbox"));
    label2_->setObjectName(QStringLiteral("Label2"));
    fraDropbox_->setAutoFillBackground(true);
    QPalette strip = fraDropbox_->palette();
    strip.setColor(QPalette::Window, platform::ui::DialogColors::TitleStrip);
    fraDropbox_->setPalette(strip);

    const int frame = platform::ui::PixelsToTwipsX(platform::ui::DialogFrameWidth);
    const int textWidth = FormWidth - 2 * TextLeft;
    int top = TextTop;
    int index = 1;
    for (const QString& text : texts) {
        QLabel* label = platform::ui::MakeMessageLabel(this, text);
        label->setObjectName(QStringLiteral("lblHCMsg%1").arg(index));
        label->setFont(platform::ui::DialogFont(10));
        const int width = platform::ui::TwipsToPixelsX(textWidth);
        // heightForWidth gives -1 for a label whose height does not depend on its width; the size
        // hint is used then.
        const int height =
            label->heightForWidth(width) > 0 ? label->heightForWidth(width) : label->sizeHint().height();
        MoveTwips(label, TextLeft, top, textWidth, platform::ui::PixelsToTwipsY(height));
        // With 15 twips to the pixel, a first label 40 pixels high takes 600 twips, so the next
        // one starts at 660 + 600 + 150 = 1410.
        top += platform::ui::PixelsToTwipsY(height) + TextGap;
        bodyTexts_.append(label);
        ++index;
    }
    // The texts are not a handle: a press on them does not move the window.
    for (QLabel* label : bodyTexts_) {
        label->installEventFilter(this);
    }

    // top already includes one gap after the last text, so the buttons stand two gaps, 300 twips,
    // below it. With top at 1410 the buttons start at 1560 and the form is 1560 + 420 + 270 = 2250
    // high.
    const int buttonTop = top + TextGap;
    const int formHeight = buttonTop + ButtonHeight + BottomMargin;
    platform::ui::ResizeTwips(this, FormWidth, formHeight);
    MoveTwips(fraDropbox_, frame, frame, FormWidth - 2 * frame, TitleHeight);
    MoveTwips(label2_, 0, 0, FormWidth - 2 * frame, TitleHeight);

    const int mainWidth =
        std::max(1200, platform::ui::PixelsToTwipsX(
                           QFontMetrics(platform::ui::DialogFont(9)).horizontalAdvance(mainCaption)) +
                           600);
    // Placed from the right: Cancel starts at 6300 - 300 - 1200 = 4800, and the main button ends
    // 150 before it, at 4650. A longer caption makes the main button grow to the left.
    const int cancelLeft = FormWidth - TextLeft - CancelWidth;
    MoveTwips(cmdCancel_, cancelLeft, buttonTop, CancelWidth, ButtonHeight);
    MoveTwips(cmdMain_, cancelLeft - ButtonGap - mainWidth, buttonTop, mainWidth, ButtonHeight);

    connect(label2_, &platform::ui::TitleStrip::pressed, this, [this] { startDrag(); });
    fraDropbox_->installEventFilter(this);
    OnDialogButtonClick(cmdMain_, this, [this] { answer(true); });
    OnDialogButtonClick(cmdCancel_, this, [this] { answer(false); });
}

void TwoStepWindow::answer(bool ok) {
    // Set before done is called; otherwise done would take this for an unanswered close and send
    // OK(false) after the real answer.
    answered_ = true;
    if (Caller != nullptr) {
        Caller->OK(ok);
    }
    done(ok ? Accepted : Rejected);
}

void TwoStepWindow::done(int result) {
    // Every close that is not the main button's answer counts as Cancel:
    // Esc, Alt+F4, the window manager's close.
    if (!answered_) {
        answered_ = true;
        if (Caller != nullptr) {
            Caller->OK(false);
        }
    }
    StyledDialog::done(result);
    // Comes last, since nothing here may rely on the window once its instance is unloaded.
    unloadSelf();
}

void TwoStepWindow::keyReleaseEvent(QKeyEvent* event) {
    // The keypad flag is masked out and the rest must be Alt alone, so Alt+Shift+F4 goes on to the
    // base class.
    if (event->key() == Qt::Key_F4 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier) {
        answer(false);
        return;
    }
    StyledDialog::keyReleaseEvent(event);
}

void TwoStepWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        startDrag();
        event->accept();
        return;
    }
    StyledDialog::mousePressEvent(event);
}

bool TwoStepWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        if (watched == fraDropbox_ && press->button() == Qt::LeftButton) {
            startDrag();
            // Reporting the press as handled stops it from travelling on to the form, where
            // mousePressEvent would start the drag a second time.
            return true;
        }
        // The cast is used to compare addresses and nothing is read through it, so it does no harm
        // when the watched object is not a label.
        if (bodyTexts_.contains(static_cast<QLabel*>(watched))) {
            // Taken here, so the press does not travel on to the form.
            return true;
        }
    }
    return StyledDialog::eventFilter(watched, event);
}

void TwoStepWindow::startDrag() {
    // Sent before the window is handed over, so listeners hear of the drag before the move begins.
    Q_EMIT dragStarted();
    modGeneric::DragForm(this);
}

} // namespace connectors
