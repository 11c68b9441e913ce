// The three Unicode controls on their shipped pages: empty (the placeholder
// shown), holding non-Latin text, and focused.
#include "Looks.h"
#include "foundation/ProgramState.h"
#include "shell/unicode/ctlUMultilineTxtBox.h"
#include "shell/unicode/ctlUnicodeCombo.h"
#include "shell/unicode/ctlUnicodeTextBox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The text is split because a hex escape takes in every hex digit that follows. The letters c and
// d are such digits, so "\xaf" followed directly by c would be read as one escape; a new literal
// ends it.
const QString Filled =
    QString::fromUtf8("\xc3\x9cn\xc3\xaf"
                      "c\xc3\xb6"
                      "d\xc3\xa9 \xe5\x86\x99\xe7\x9c\x9f \xd1\x84\xd0\xbe\xd1\x82\xd0\xbe");

// Differs from looks::grabWindow in waiting for the page to paint between activating the window
// and taking the picture. The browser must belong to the given window, which has to be shown for
// its page to paint.
QImage grab(QWidget& window, platform::web::WebBrowser* browser) {
    window.show();
    QApplication::setActiveWindow(&window);
    looks::waitForPaint(browser);
    return window.grab().toImage();
}

// Holds one control in a plain window with a border of 8 pixels on each side: a control of 305 by
// 60 sits in a window of 321 by 76. The window is the control's parent and deletes it, so the
// pointer must not be deleted or used once the host is gone.
template <typename Control> struct Host {
    QWidget window;
    Control* control;
    explicit Host(QSize size) {
        window.setStyleSheet(QStringLiteral("background:#ECECEC"));
        window.resize(size + QSize(16, 16));
        control = new Control(&window);
        control->setGeometry(8, 8, size.width(), size.height());
    }
};

// Each control has a block of its own, so its host window is destroyed before the next one is
// built. The resource path is set before the first control exists.
void renderUnicode(const QString& folder) {
    QDir().mkpath(folder);
    const QString before = ProgramState.strResourcesPath;
    ProgramState.strResourcesPath = QStringLiteral(ZEMBRA_SOURCE_DIR "/install/Resources/");
    const QStringList columns = {QStringLiteral("empty"), QStringLiteral("filled"),
                                 QStringLiteral("focused")};
    looks::Sheet sheet(QStringLiteral("Unicode controls"), columns, QColor(0xEC, 0xEC, 0xEC), Qt::black);
    {
        QList<QImage> cells;
        Host<ctlUMultilineTxtBox> host(QSize(305, 60));
        // The placeholder is given before the control is initialised, so it is already known when
        // the page starts up.
        host.control->setAutoDisplayText(
            QStringLiteral("Description applies for Zembraing photos to Facebook and Flickr only"));
        host.control->UserControlInitialize();
        cells.append(grab(host.window, host.control->WBTextBox()));
        host.control->setText(Filled + QStringLiteral("\n") + Filled);
        cells.append(grab(host.window, host.control->WBTextBox()));
        host.control->SetSuperfocus();
        // Keeps events running for 400 ms, so that the focus can reach the page and the page can
        // react before the picture. The text from the previous step stays in place.
        QEventLoop loop;
        QTimer::singleShot(400, &loop, &QEventLoop::quit);
        loop.exec();
        cells.append(grab(host.window, host.control->WBTextBox()));
        sheet.addRow(QStringLiteral("ctlUMultilineTxtBox"), cells);
    }
    {
        QList<QImage> cells;
        Host<ctlUnicodeTextBox> host(QSize(240, 26));
        host.control->setAutoDisplayText(QStringLiteral("Enter the new album's name"));
        host.control->UserControlInitialize();
        cells.append(grab(host.window, host.control->WBTextBox()));
        host.control->setText(Filled);
        cells.append(grab(host.window, host.control->WBTextBox()));
        host.control->SetSuperfocus();
        QEventLoop loop;
        QTimer::singleShot(400, &loop, &QEventLoop::quit);
        loop.exec();
        cells.append(grab(host.window, host.control->WBTextBox()));
        sheet.addRow(QStringLiteral("ctlUnicodeTextBox"), cells);
    }
    {
        QList<QImage> cells;
        Host<ctlUnicodeCombo> host(QSize(240, 24));
        // No placeholder is set for the combo, and its page is reached through WebBrowser1 instead
        // of WBTextBox.
        host.control->UserControlInitialize();
        cells.append(grab(host.window, host.control->WebBrowser1()));
        host.control->AddItem(QStringLiteral(" Default album"));
        host.control->AddItem(Filled);
        cells.append(grab(host.window, host.control->WebBrowser1()));
        host.control->SetSuperfocus();
        QEventLoop loop;
        QTimer::singleShot(400, &loop, &QEventLoop::quit);
        loop.exec();
        cells.append(grab(host.window, host.control->WebBrowser1()));
        sheet.addRow(QStringLiteral("ctlUnicodeCombo"), cells);
    }
    sheet.save(folder + QStringLiteral("/unicode_controls.png"));
    // Put back once the blocks above have ended, when no control is left that could still need the
    // shipped pages.
    ProgramState.strResourcesPath = before;
}

const LookRegistrar registrar("unicode", renderUnicode);

} // namespace
