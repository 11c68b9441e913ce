/*
 * Builds the common skeleton of a notice window: sizes the form, then names and places controls
 * its caller has already created, measuring the lower ones from the bottom edge so they follow the
 * form's height.
 */
#include "shell/notices/NoticeLayout.h"

#include "foundation/windows/DragForm.h"
#include "platform/ui/DialogStyle.h"
#include "platform/ui/Twips.h"

#include <QLabel>

namespace NoticeLayout {

void place(QWidget* form, int width, int height, platform::ui::TitleStrip* caption, QLabel* message,
           int messageHeight, QWidget* check, QWidget* ok) {
    platform::ui::ResizeTwips(form, width, height);
    const int frame = platform::ui::PixelsToTwipsX(platform::ui::DialogFrameWidth);
    caption->setObjectName(QStringLiteral("lblCaption"));
    platform::ui::MoveTwips(caption, frame, frame, width - 2 * frame, TitleHeight);
    QObject::connect(caption, &platform::ui::TitleStrip::pressed, form,
                     [form] { modGeneric::DragForm(form); });
    message->setObjectName(QStringLiteral("lblMessage"));
    platform::ui::MoveTwips(message, Margin, TitleHeight + 180, width - 2 * Margin, messageHeight);
    check->setObjectName(QStringLiteral("chkDoNotShowMeAgain"));
    // For a height of 3600 the box spans 3055 to 3355 and OK 3075 to 3420, which leaves 180 below
    // it.
    platform::ui::MoveTwips(check, Margin, height - 345 - 200, 3000, 300);
    ok->setObjectName(QStringLiteral("cmdOK"));
    platform::ui::MoveTwips(ok, width - Margin - 1050, height - 345 - 180, 1050, 345);
}

} // namespace NoticeLayout
