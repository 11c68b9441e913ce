// unicode_controls_memory: the proportional set size (PSS), summed over the
// program and every web engine process it started, of a window holding the
// three Unicode controls against a bare window holding one QWebEngineView on
// the same page. Each side runs in a fresh process of this program.
#include "ProcessMemory.h"
#include "foundation/ProgramState.h"
#include "platform/web/WebEngine.h"
#include "shell/unicode/ctlUMultilineTxtBox.h"
#include "shell/unicode/ctlUnicodeCombo.h"
#include "shell/unicode/ctlUnicodeTextBox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QWebEngineView>
#include <cstdio>
#include <map>
#include <unistd.h>

namespace {

void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

int measure(bool controls) {
    QWidget window;
    window.resize(640, 300);
    if (controls) {
        auto* box = new ctlUMultilineTxtBox(&window);
        box->setGeometry(0, 0, 300, 100);
        auto* line = new ctlUnicodeTextBox(&window);
        line->setGeometry(0, 110, 300, 26);
        auto* list = new ctlUnicodeCombo(&window);
        list->setGeometry(0, 150, 300, 24);
        window.show();
        box->setAutoDisplayText(QStringLiteral("Description"));
        box->UserControlInitialize();
        line->setAutoDisplayText(QStringLiteral("Name"));
        line->UserControlInitialize();
        list->UserControlInitialize();
        list->AddItem(QStringLiteral("Album"));
    } else {
        // The same engine command line as the controls' side.
        platform::web::prepareWebEngine();
        auto* view = new QWebEngineView(&window);
        view->setGeometry(0, 0, 300, 100);
        window.show();
        QEventLoop loop;
        QObject::connect(view, &QWebEngineView::loadFinished, &loop, &QEventLoop::quit);
        view->load(QUrl::fromLocalFile(ProgramState.strResourcesPath + QStringLiteral("TextArea.html")));
        loop.exec();
    }
    settle(1500);
    std::printf("%.1f\n", treePss());
    return 0;
}

double runSide(const QString& side) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {side});
    if (!child.waitForFinished(120000) || child.exitCode() != 0) {
        std::fprintf(stderr, "%s side failed\n", qPrintable(side));
        return -1;
    }
    return child.readAllStandardOutput().trimmed().toDouble();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ProgramState.strResourcesPath = QStringLiteral(ZEMBRA_SOURCE_DIR "/install/Resources/");
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 2) {
        return measure(args.at(1) == QLatin1String("--controls"));
    }
    const double ours = runSide(QStringLiteral("--controls"));
    const double peer = runSide(QStringLiteral("--bare"));
    std::printf("unicode_controls_memory: ours=%.1fMB bare_webengine_view=%.1fMB ratio=%.2f\n", ours, peer,
                ours / peer);
    return 0;
}
