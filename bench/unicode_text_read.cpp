// unicode_text_read: 1000 synchronous Text reads of the multi-line box
// against 1000 runJavaScript round trips (each waited for) of a bare
// QWebEngineView showing the same page, in the same program, in alternating
// rounds (bench/Rounds.h).
#include "bench/Rounds.h"
#include "foundation/ProgramState.h"
#include "shell/unicode/ctlUMultilineTxtBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QWebEngineView>
#include <cstdio>

namespace {

constexpr int Reads = 1000;

// Returns the seconds taken by all the round trips, or -1 at the first empty value, so a caller
// must test the sign before using it as a time.
double bareRoundTrips(QWebEngineView& view) {
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < Reads; ++i) {
        // runJavaScript returns before the result is there and hands it to the callback later,
        // from the event loop. Waiting here for each result keeps the reads one after another, and
        // keeps value and loop alive while the callback holds references to them.
        QEventLoop loop;
        QString value;
        view.page()->runJavaScript(QStringLiteral("document.getElementById('TextContent').value"),
                                   [&](const QVariant& v) {
                                       value = v.toString();
                                       loop.quit();
                                   });
        loop.exec();
        if (value.isEmpty()) {
            std::fprintf(stderr, "bare read %d came back empty\n", i);
            return -1;
        }
    }
    return clock.nsecsElapsed() / 1e9;
}

// Needs no event loop of its own, because Text() hands back the value directly. Returns seconds or
// -1 in the same way as bareRoundTrips.
double controlReads(ctlUMultilineTxtBox& box) {
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < Reads; ++i) {
        if (box.Text().isEmpty()) {
            std::fprintf(stderr, "Text read %d came back empty\n", i);
            return -1;
        }
    }
    return clock.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ProgramState.strResourcesPath = QStringLiteral(ZEMBRA_SOURCE_DIR "/install/Resources/");
    // The literal is split because a hex escape takes in every hex digit that follows it: joined
    // up, the plain letters c and d would be read as part of the escape before them.
    const QString text =
        QString::fromUtf8("\xc3\x9cn\xc3\xaf"
                          "c\xc3\xb6"
                          "d\xc3\xa9 \xe5\x86\x99\xe7\x9c\x9f \xd1\x84\xd0\xbe\xd1\x82\xd0\xbe")
            .repeated(20);

    QWidget window;
    window.resize(640, 200);
    auto* box = new ctlUMultilineTxtBox(&window);
    box->setGeometry(0, 0, 300, 100);
    auto* view = new QWebEngineView(&window);
    view->setGeometry(320, 0, 300, 100);
    window.show();
    box->UserControlInitialize();
    box->setText(text);
    {
        // The signal is connected before the load starts so that its end cannot be missed. The
        // script below needs the loaded page, since it looks up an element in it.
        QEventLoop loop;
        QObject::connect(view, &QWebEngineView::loadFinished, &loop, &QEventLoop::quit);
        view->load(QUrl::fromLocalFile(ProgramState.strResourcesPath + QStringLiteral("TextArea.html")));
        loop.exec();
        // If the callback has already run, its quit() came before exec() and had no effect, so
        // entering the loop would wait for ever. The flag skips the loop in that case.
        bool set = false;
        view->page()->runJavaScript(
            QStringLiteral("document.getElementById('TextContent').value = 'x'.repeat(200)"),
            [&](const QVariant&) {
                set = true;
                loop.quit();
            });
        if (!set) {
            loop.exec();
        }
    }
    const bench::Comparison c = bench::compare(
        7,
        [&] {
            // The seconds are checked for their sign and then dropped, so the figures in c do not
            // come from these two clocks. An empty read ends the program before a result is
            // printed.
            if (controlReads(*box) < 0) {
                std::exit(1);
            }
        },
        [&] {
            if (bareRoundTrips(*view) < 0) {
                std::exit(1);
            }
        });
    bench::print("unicode_text_read", "webengine_runjavascript", c);
    return 0;
}
