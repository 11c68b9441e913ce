// The progress panel: a frame at the window's top-left corner in the dialogs'
// style, which the destination handlers switch on while they work; the window
// then shrinks to it.
#include "button/qvButton.h"
#include "foundation/modApiDeclaration.h"
#include "foundation/windows/DialogButton.h"
#include "foundation/windows/DragForm.h"
#include "platform/ui/DialogStyle.h"
#include "platform/ui/Twips.h"
#include "platform/ui/ctMeter.h"
#include "shell/main_window/CrossLabel.h"
#include "shell/main_window/frmUploadTo.h"
#include "shell/main_window/frmUploadToLayout.h"

#include <QPainter>

namespace {

namespace layout = frmUploadToLayout;
using platform::ui::MoveTwips;

// Boxes are in twips and relative to the widget's parent, so the panel's children are placed from
// the panel's corner.
void place(QWidget* w, const layout::Box& b) {
    MoveTwips(w, b.left, b.top, b.width, b.height);
}

// The panel: a light face inside the red frame.
class ProgressFrame final : public QWidget {
public:
    explicit ProgressFrame(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_StyledBackground, false);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), platform::ui::DialogColors::Panel);
        // A pen is centred on its path, so the rectangle is pulled in by half the pen's width: a 2
        // pixel frame is inset by 1. Without this the outer half of the stroke would be clipped.
        const qreal half = platform::ui::DialogFrameWidth / 2.0;
        p.setPen(QPen(platform::ui::DialogColors::Frame, platform::ui::DialogFrameWidth));
        p.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
    }
};

} // namespace

// Builds the panel once and leaves it hidden. The frame comes first because the other widgets take
// it as their parent, which also deletes them. ShowProgress and CopyToSyncFolder use these members
// unchecked, so this must run before either.
void frmUploadTo::createProgressPanel() {
    fraProgress_ = new ProgressFrame(this);
    fraProgress_->setObjectName(QStringLiteral("fraProgress"));
    place(fraProgress_, layout::Progress);

    // The title strip (fraDropbox) with the panel's heading, which drags the window.
    auto* strip = new platform::ui::TitleStrip(QStringLiteral("Progress"), fraProgress_);
    strip->setObjectName(QStringLiteral("lblUpdateCaption"));
    place(strip, layout::ProgressTitle);
    connect(strip, &platform::ui::TitleStrip::pressed, this, [this] { modGeneric::DragForm(this); });
    lblUpdateCaption_ = strip;

    lblPbrCaption_ = platform::ui::MakeMessageLabel(fraProgress_, QStringLiteral("Please wait... "));
    lblPbrCaption_->setObjectName(QStringLiteral("lblPbrCaption"));
    // CopyToSyncFolder puts file names here; without wrapping, a long one stays on its single
    // line.
    lblPbrCaption_->setWordWrap(false);
    place(lblPbrCaption_, layout::ProgressCaption);

    pbrProgress_ = new platform::ui::ctMeter(fraProgress_);
    pbrProgress_->setObjectName(QStringLiteral("pbrProgress"));
    place(pbrProgress_, layout::ProgressMeter);

    // The panel's Cancel has no action.
    btnProgressCancel_ = MakeDialogButton(fraProgress_, QStringLiteral("Cancel"));
    btnProgressCancel_->setObjectName(QStringLiteral("btnProgressCancel"));
    place(btnProgressCancel_, layout::ProgressCancel);

    // An explicit hide keeps the panel out of sight when the window itself is shown, until
    // ShowProgress(true).
    fraProgress_->hide();
}

void frmUploadTo::ShowProgress(bool show) {
    if (show) {
        fraProgress_->show();
        // The panel shares the window with the ordinary controls, so it must be raised to cover
        // them.
        fraProgress_->raise();
        platform::ui::ResizeTwips(this, layout::Progress.width, layout::Progress.height);
    } else {
        fraProgress_->hide();
        platform::ui::ResizeTwips(this, layout::WindowWidth, layout::WindowHeight);
    }
    // The close label keeps its distance from the right edge, so it is placed after the resize: at
    // a width of 6000 twips and a distance of 300 its left is 5700.
    MoveTwips(btnClose_, platform::ui::WidthTwips(this) - layout::CloseFromRight,
              platform::ui::TopTwips(btnClose_));
    // Centring comes last, as it depends on the new size.
    modApiDeclaration::CenterFormInWorkArea(this);
}
