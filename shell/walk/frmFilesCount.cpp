#include "shell/walk/frmFilesCount.h"

#include "button/qvButton.h"
#include "foundation/ProgramState.h"
#include "foundation/windows/DragForm.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WorkArea.h"

#include <QWindow>

namespace {
constexpr int FormWidth = 4800;
constexpr int FormHeight = 2580;
constexpr int TitleHeight = 420;
constexpr int Margin = 240;

QLabel* makeText(QWidget* parent, const QString& text, bool wrap = false) {
    auto* label = platform::ui::MakeMessageLabel(parent, text);
    label->setWordWrap(wrap);
    return label;
}
} // namespace

// The count label must hold a number from the start, because setIntFileCount parses its text.
frmFilesCount::frmFilesCount()
    : lblFileName_(makeText(this, {})), lblFileCount_(makeText(this, QStringLiteral("0"))),
      btnCancel_(MakeDialogButton(this, QStringLiteral("Cancel"))) {
    setObjectName(QStringLiteral("frmFilesCount"));
    setWindowTitle(QStringLiteral("Progress"));
    setModal(false);
    platform::ui::ResizeTwips(this, FormWidth, FormHeight);
    // The frame width is in pixels, so it is converted before being mixed with the twips used for
    // the layout.
    const int frame = platform::ui::PixelsToTwipsX(platform::ui::DialogFrameWidth);
    auto* title = new platform::ui::TitleStrip(QStringLiteral("Progress"), this);
    title->setObjectName(QStringLiteral("Label6"));
    platform::ui::MoveTwips(title, frame, frame, FormWidth - 2 * frame, TitleHeight);
    connect(title, &platform::ui::TitleStrip::pressed, this, [this] { modGeneric::DragForm(this); });

    auto* label2 =
        makeText(this,
                 QStringLiteral("The time taken to aggregate files in the Drop Zone depends on file "
                                "sizes. Please do be patient..."),
                 true);
    label2->setObjectName(QStringLiteral("Label2"));
    platform::ui::MoveTwips(label2, Margin, TitleHeight + 120, FormWidth - 2 * Margin, 600);
    auto* label3 = makeText(this, QStringLiteral("Adding File: "));
    label3->setObjectName(QStringLiteral("Label3"));
    platform::ui::MoveTwips(label3, Margin, TitleHeight + 840, 1100, 285);
    lblFileName_->setObjectName(QStringLiteral("lblFileName"));
    // The value column starts where the 1100 wide caption ends and takes the rest: 4800 - 480 -
    // 1100 = 3220 twips.
    platform::ui::MoveTwips(lblFileName_, Margin + 1100, TitleHeight + 840, FormWidth - 2 * Margin - 1100,
                            285);
    auto* label1 = makeText(this, QStringLiteral("Files added:"));
    label1->setObjectName(QStringLiteral("Label1"));
    platform::ui::MoveTwips(label1, Margin, TitleHeight + 1170, 1100, 285);
    lblFileCount_->setObjectName(QStringLiteral("lblFileCount"));
    platform::ui::MoveTwips(lblFileCount_, Margin + 1100, TitleHeight + 1170, 1500, 285);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    // Centred at (4800 - 1050) / 2 = 1875; the top at 2055 leaves 180 twips below the button.
    platform::ui::MoveTwips(btnCancel_, (FormWidth - 1050) / 2, FormHeight - 345 - 180, 1050, 345);
    OnDialogButtonClick(btnCancel_, this, [this] { cancelClicked(); });
}

frmFilesCount& frmFilesCount::ShowFor(QWidget* owner) {
    // A fresh window for every intake, so the count starts at "0".
    Unload();
    frmFilesCount& form = Get();
    QWidget* top = owner != nullptr ? owner->window() : nullptr;
    if (top != nullptr) {
        // Owned by the main window as a transient window: it stays above it
        // but is not disabled with it.
        form.winId();
        // winId() forces the native window into being; without both calls windowHandle() could
        // still be null in the next line.
        top->winId();
        form.windowHandle()->setTransientParent(top->windowHandle());
        const QPoint centre = top->geometry().center();
        form.move(centre - QPoint(form.width() / 2, form.height() / 2));
    } else {
        platform::ui::CentreOnScreen(&form);
    }
    form.show();
    return form;
}

void frmFilesCount::CloseIfOpen() {
    if (IsLoaded()) {
        Unload();
    }
}

void frmFilesCount::setStrFileName(const QString& name) {
    // The full name is kept and just the label is shortened: 25 characters show whole, while 26
    // become 22 + 3 = 25.
    strFileName_ = name;
    lblFileName_->setText(name.size() < 26 ? name : name.left(22) + QStringLiteral("..."));
}

void frmFilesCount::setIntFileCount(std::int16_t count) {
    intFileCount_ = count;
    // Counting from the label's own text in 64 bits lets the display go on to 32768 where the
    // 16-bit number wraps to -32768.
    lblFileCount_->setText(QString::number(lblFileCount_->text().toLongLong() + 1));
}

void frmFilesCount::reject() {
    cancelClicked();
}

void frmFilesCount::cancelClicked() {
    // The flag is what stops the walk; closing the window alone would not. Unload comes last, so
    // no member is used after it.
    ProgramState.blnCancelAdding = true;
    Unload(this);
}
