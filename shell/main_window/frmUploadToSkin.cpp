// The main window's skin: background, label colours, the "X" labels and the
// push buttons; and the buttons' tooltips.
#include "button/qvButton.h"
#include "foundation/ProgramState.h"
#include "foundation/windows/SkinPalette.h"
#include "platform/ui/OleColor.h"
#include "platform/ui/ctImage.h"
#include "shell/main_window/CrossLabel.h"
#include "shell/main_window/frmUploadTo.h"

#include <QLabel>

namespace {

using platform::ui::fromQColor;

const QColor kGreyText(0x5B, 0x5B, 0x5B);
const QColor kRed(0xC1, 0x06, 0x06);

// Every push button of the window is a light face with the skin's dark shade
// for caption and outline: it reads on the light skin and on the five dark
// ones alike. The face lightens under the mouse and darkens while pressed.
void colourButton(qvButton* button, const SkinPalette::Skin& skin) {
    button->setBackStyle(1);
    button->setFillType(2);
    button->setBackColor(fromQColor(skin.buttonFill));
    button->setBackColorTo(fromQColor(skin.buttonFillTo));
    button->setBackColorOver(fromQColor(skin.buttonOver));
    button->setDownColor(fromQColor(skin.buttonDown));
    button->setBorderColor(fromQColor(skin.buttonBorder));
    button->setBorderType(2);
    button->setBorderOver(2);
    button->setBorderDown(3);
    button->setForeColor(fromQColor(skin.buttonText));
    button->setForeColorOver(fromQColor(skin.buttonText));
}

} // namespace

std::vector<QLabel*> frmUploadTo::skinLabels() const {
    return {lblTotalSize_, lblImgSize_, lblHC_, lblLimitation_, lblHCBottom_, lblDesc_};
}

int frmUploadTo::backgroundItem() const {
    const int skin = ProgramState.lngSkin;
    // Skins are 0 to 5; any other number (a hand-edited settings document)
    // shows the first background rather than failing the load.
    return skin >= 0 && skin < ctImgBk_->Count() ? skin + 1 : 1;
}

void frmUploadTo::ApplySkin() {
    const int skin = ProgramState.lngSkin;
    background_ = ctImgBk_->Item(backgroundItem());

    const QColor text = skin <= 0 ? kGreyText : QColor(Qt::white);
    for (QLabel* label : skinLabels()) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, text);
        label->setPalette(pal);
    }
    const QColor cross = skin == 2 ? QColor(Qt::white) : kRed;
    btnClose_->setRestColor(cross);
    lblClearDesc_->setRestColor(cross);

    const SkinPalette::Skin& colours = SkinPalette::ForSkin(skin);
    for (qvButton* button : {btnFacebook_, btnFlickr_, btnSkype_, btnPrinter_, btnSkyDrive_, btnGoogle_,
                             btnDropbox_, btnZip_, btnSettings_, btnAddImages_, cmdClear_, cmdCancel_}) {
        colourButton(button, colours);
    }
    update();
}

void frmUploadTo::AddToolTips() {
    btnFacebook_->setToolTip(QStringLiteral("Zembra to Facebook"));
    btnFlickr_->setToolTip(QStringLiteral("Zembra to Flickr"));
    btnZip_->setToolTip(QStringLiteral("Zip"));
    btnPrinter_->setToolTip(QStringLiteral("Print"));
    btnSkyDrive_->setToolTip(QStringLiteral("Zembra to Skydrive"));
    btnSkype_->setToolTip(QStringLiteral("Share via Skype"));
    btnDropbox_->setToolTip(QStringLiteral("Zembra to Dropbox"));
    btnGoogle_->setToolTip(QStringLiteral("Zembra to Google Drive"));
    btnSettings_->setToolTip(QStringLiteral("Settings"));
}

void frmUploadTo::restCrossColours() {
    btnClose_->showRest();
    lblClearDesc_->showRest();
}
