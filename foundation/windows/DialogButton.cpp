/*
 * Creates the skinned buttons of the small windows and wraps their click signal and caption in
 * free functions. MakeDialogButton sets the whole look, so its callers only have to place the
 * button and attach a handler.
 */
#include "foundation/windows/DialogButton.h"

#include "button/qvButton.h"
#include "platform/ui/DialogStyle.h"
#include "platform/ui/OleColor.h"

using platform::ui::OleRGB;

DialogButton* MakeDialogButton(QWidget* parent, const QString& caption) {
    auto* button = new qvButton(parent);
    // The object name keeps this first caption; SetDialogButtonCaption later changes the caption
    // alone.
    button->setObjectName(caption);
    button->setCaption(caption);
    QFont font = platform::ui::DialogFont(10, true);
    button->setFont(font);
    // The same font under the mouse keeps the caption from changing size or weight on hover.
    button->setFontOver(font);
    // Red top-to-bottom gradient with white text, the dialogs' colour.
    button->setBackColor(OleRGB(0xDA, 0x2A, 0x2A));
    button->setBackColorTo(OleRGB(0xB0, 0x05, 0x05));
    button->setBackColorOver(OleRGB(0xE8, 0x44, 0x44));
    button->setDownColor(OleRGB(0x8E, 0x04, 0x04));
    button->setFillType(2);
    button->setForeColor(OleRGB(0xFF, 0xFF, 0xFF));
    button->setBorderColor(OleRGB(0x8E, 0x04, 0x04));
    button->setMousePointer(16);
    return button;
}

void OnDialogButtonClick(DialogButton* button, QObject* context, std::function<void()> handler) {
    // An empty handler is not noticed here: calling it would throw std::bad_function_call at the
    // first click.
    QObject::connect(button, &qvButton::Click, context, [h = std::move(handler)] { h(); });
}

QString DialogButtonCaption(const DialogButton* button) {
    return button->Caption();
}

void SetDialogButtonCaption(DialogButton* button, const QString& caption) {
    button->setCaption(caption);
}
