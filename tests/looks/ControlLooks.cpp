// The small stand-in controls: check box, option button, drop-down list
// (closed and open), progress meter, the tray's pop-up menu (at rest and with
// an item under the mouse) and the open-file dialog.
#include "Looks.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/DialogStyle.h"
#include "platform/ui/ModalShow.h"
#include "platform/ui/ctCheck.h"
#include "platform/ui/ctCombo.h"
#include "platform/ui/ctDropMenu.h"
#include "platform/ui/ctImage.h"
#include "platform/ui/ctMeter.h"
#include "platform/ui/ctRadio.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

using namespace platform::ui;

namespace {

// A host panel in the dialogs' light colour with one control on it.
QImage onPanel(QWidget* control, QSize size, const QColor& panel = DialogColors::Panel) {
    QWidget host;
    host.setAutoFillBackground(true);
    QPalette pal = host.palette();
    pal.setColor(QPalette::Window, panel);
    host.setPalette(pal);
    // Twelve pixels more leave a border of six on each side, so a control of 220 x 22 gives a
    // panel of 232 x 34.
    host.resize(size + QSize(12, 12));
    control->setParent(&host);
    control->setGeometry(6, 6, size.width(), size.height());
    // setParent() hides a widget, so it has to be shown again explicitly.
    control->show();
    const QImage picture = looks::grabWindow(&host);
    // The callers keep their controls on the stack. Without this the host would delete the control
    // as its child on leaving, and the caller would destroy it a second time. It also lets the
    // same control be drawn again on another panel.
    control->setParent(nullptr);
    return picture;
}

// Only kinds 1 and 6 have a drawing of their own; any other number gives the question mark, so 10
// does too.
QPixmap menuPicture(int kind) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor red(0xC1, 0x06, 0x06);
    switch (kind) {
    case 1: // a window
        p.setPen(QPen(QColor(0x5B, 0x5B, 0x5B), 1.2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.fillRect(QRectF(2, 3, 12, 3), red);
        break;
    case 6: // a cross
        p.setPen(QPen(red, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    default: // a question mark in a circle
        p.setBrush(QColor(0x71, 0x71, 0x71));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setPen(Qt::white);
        p.setFont(DialogFont(9, true));
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    return pm;
}

// The argument counts the items from one, and 0 leaves the menu at rest. For example 3 takes
// action 2, which is the Exit item.
QImage menuLook(int highlighted) {
    ctImage pictures;
    // The items below ask for pictures 1, 10 and 6, so the list is filled up to ten, each
    // picture's kind being its place counted from one. It is declared before the menu and so
    // outlives it, as the menu is given a pointer to it.
    for (int i = 1; i <= 10; ++i) {
        pictures.Add(menuPicture(i));
    }
    ctDropMenu menu;
    menu.setPictures(&pictures);
    menu.SetFont(QStringLiteral("Calibri"), 10);
    menu.AddItem(QStringLiteral(" Show"), 1);
    menu.AddItem(QStringLiteral(" How It Works"), 10);
    menu.AddItem(QStringLiteral(" Exit Zembra"), 6);
    // popup() returns at once, unlike exec(), so the menu can be grabbed while it is open.
    menu.popup(QPoint(40, 40));
    QApplication::processEvents();
    if (highlighted > 0) {
        menu.setActiveAction(menu.actions().at(highlighted - 1));
    }
    QApplication::processEvents();
    const QImage picture = menu.grab().toImage();
    menu.close();
    return picture;
}

void fillSizes(ctCombo& combo) {
    // Emptying the list first lets the function be used on a combo that already has entries
    // without doubling them.
    combo.Clear();
    for (const char* text : {"Original size (slowest upload)", "Large: 1600 pixels",
                             "Recommended: 1024 pixels", "Small: 800 pixels"}) {
        combo.AddItem(QString::fromLatin1(text));
    }
    combo.setListIndex(2);
}

// An open list is a window of its own and does not appear in a picture of the host, so the two are
// grabbed separately and put together.
QImage openList() {
    QWidget host;
    host.resize(240, 150);
    auto* combo = new ctCombo(&host);
    fillSizes(*combo);
    combo->setGeometry(6, 6, 228, 24);
    looks::grabWindow(&host);
    combo->showPopup();
    QApplication::processEvents();
    // Takes the whole pop-up window, with its frame, and not just the view inside it.
    QWidget* popup = combo->view()->window();
    const QImage list = popup->grab().toImage();
    combo->hidePopup();
    // The closed combo ends at 6 + 24 = 30, where the list is attached, with six pixels left
    // below. A list 80 pixels high gives a picture 116 high.
    QImage picture(240, 30 + list.height() + 6, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.drawImage(0, 0, host.grab().toImage().copy(0, 0, 240, 30));
    p.drawImage(6, 30, list);
    return picture;
}

// ShowOpen() runs the dialog modally, so the picture is taken from inside, by a presenter that
// stands in for the modal loop. The lambda refers to the local picture, so the earlier presenter
// must be back before this function returns. If the presenter is never called, the result is a
// null image.
QImage fileDialog(const QString& folder) {
    QImage picture;
    platform::ui::ModalPresenter before = setModalPresenter([&](QWidget* w) {
        w->resize(640, 400);
        QApplication::processEvents();
        // Let the folder's listing arrive before the picture is taken.
        for (int i = 0; i < 50; ++i) {
            // Twenty milliseconds is an upper limit for one round, so the fifty rounds take about
            // a second at most.
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        picture = w->grab().toImage();
        // Closes the dialog as cancelled, so no file is chosen. The cast relies on the presenter
        // being given a QDialog.
        static_cast<QDialog*>(w)->reject();
    });
    CommonDialog cmdlg;
    cmdlg.DialogTitle = QStringLiteral("Select Photos");
    cmdlg.Filter = QStringLiteral("Image Files (*.jpg;*.jpeg;*.gif;*.png)|*.jpg;*.jpeg;*.gif;*.png");
    cmdlg.InitDir = folder;
    cmdlg.Flags = 0x381204;
    cmdlg.ShowOpen();
    setModalPresenter(std::move(before));
    return picture;
}

void renderControls(const QString& folder) {
    const QString dir = folder + QLatin1Char('/');
    {
        looks::Sheet sheet(QStringLiteral("Check box and option button"),
                           {QStringLiteral("clear"), QStringLiteral("ticked"), QStringLiteral("disabled")},
                           Qt::white, DialogColors::Text);
        QList<QImage> checks;
        // State 0 is clear, 1 is ticked, and 2 is ticked and disabled, in the order of the column
        // headings.
        for (int state = 0; state < 3; ++state) {
            ctCheck check(QStringLiteral("Don't show this message again"));
            check.setValue(state >= 1);
            check.setEnabled(state != 2);
            checks.append(onPanel(&check, QSize(220, 22)));
        }
        sheet.addRow(QStringLiteral("ctCheck"), checks);
        QList<QImage> radios;
        for (int state = 0; state < 3; ++state) {
            ctRadio radio(QStringLiteral("Create New Album"));
            radio.setValue(state >= 1);
            radio.setEnabled(state != 2);
            radios.append(onPanel(&radio, QSize(180, 22)));
        }
        sheet.addRow(QStringLiteral("ctRadio"), radios);
        sheet.save(dir + QStringLiteral("controls_check_radio.png"));
    }
    {
        looks::Sheet sheet(
            QStringLiteral("Drop-down list and progress meter"),
            {QStringLiteral("normal"), QStringLiteral("disabled / 25 %"), QStringLiteral("open / full")},
            Qt::white, DialogColors::Text);
        ctCombo combo;
        fillSizes(combo);
        const QImage normal = onPanel(&combo, QSize(228, 24));
        combo.setEnabled(false);
        const QImage disabled = onPanel(&combo, QSize(228, 24));
        sheet.addRow(QStringLiteral("ctCombo"), {normal, disabled, openList()});
        QList<QImage> meters;
        // On a scale from 0 to 4 these are empty, 25 % and full, matching the headings.
        for (int value : {0, 1, 4}) {
            ctMeter meter;
            meter.setMin(0);
            meter.setMax(4);
            meter.setValue(value);
            meters.append(onPanel(&meter, QSize(307, 17)));
        }
        sheet.addRow(QStringLiteral("ctMeter"), meters);
        sheet.save(dir + QStringLiteral("controls_combo_meter.png"));
    }
    {
        looks::Sheet sheet(QStringLiteral("Tray menu"),
                           {QStringLiteral("at rest"), QStringLiteral("Exit under the mouse")}, Qt::white,
                           DialogColors::Text);
        sheet.addRow(QStringLiteral("ctDropMenu"), {menuLook(0), menuLook(3)});
        sheet.save(dir + QStringLiteral("controls_tray_menu.png"));
    }
    {
        QTemporaryDir photos;
        // The names try out the dialog's filter: notes.txt fits none of its patterns, and
        // IMG_0001.JPG fits only when case is ignored.
        for (const char* name : {"IMG_0001.JPG", "IMG_0002.jpeg", "party.png", "notes.txt"}) {
            QFile f(photos.path() + QLatin1Char('/') + QString::fromLatin1(name));
            if (f.open(QIODevice::WriteOnly)) {
                // One byte is enough, as the files are here for their names in the listing and are
                // not real pictures.
                f.write("x");
            }
        }
        QDir(photos.path()).mkdir(QStringLiteral("Holidays"));
        // The pictures are listed from the temporary folder, which is removed at the end of this
        // block, after the dialog has closed.
        fileDialog(photos.path()).save(dir + QStringLiteral("controls_file_dialog.png"));
    }
}

const LookRegistrar registrar("controls", renderControls);

} // namespace
