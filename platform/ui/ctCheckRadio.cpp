// The check box and the option button share their look: the dialogs' grey
// Calibri caption on the parent's background.
#include "platform/ui/DialogStyle.h"
#include "platform/ui/ctCheck.h"
#include "platform/ui/ctRadio.h"

namespace platform::ui {
namespace {

void applyLook(QAbstractButton* button) {
    button->setFont(DialogFont(10));
    QPalette pal = button->palette();
    pal.setColor(QPalette::WindowText, DialogColors::Text);
    pal.setColor(QPalette::ButtonText, DialogColors::Text);
    button->setPalette(pal);
    button->setAutoFillBackground(false);
}

} // namespace

ctCheck::ctCheck(QWidget* parent) : ctCheck(QString(), parent) {}

ctCheck::ctCheck(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {
    applyLook(this);
    connect(this, &QAbstractButton::clicked, this, [this] { Q_EMIT Click(); });
}

ctRadio::ctRadio(QWidget* parent) : ctRadio(QString(), parent) {}

ctRadio::ctRadio(const QString& caption, QWidget* parent) : QRadioButton(caption, parent) {
    applyLook(this);
    // Qt keeps option buttons of one parent exclusive.
    setAutoExclusive(true);
    connect(this, &QAbstractButton::clicked, this, [this] { Q_EMIT Click(); });
}

} // namespace platform::ui
