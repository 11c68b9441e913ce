// render_looks FOLDER: runs every registered group of looks, each writing its
// PNG files into FOLDER, so that the looks can be seen and judged.
#include "Looks.h"

#include "platform/web/WebBrowser.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFont>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

// The list is a static inside a function, so it is built on the first call. Registrars in other
// files run during static initialisation in no fixed order between files, and each of them finds
// the list ready whichever comes first.
std::vector<std::pair<QString, std::function<void(const QString&)>>>& registry() {
    static std::vector<std::pair<QString, std::function<void(const QString&)>>> r;
    return r;
}

} // namespace

LookRegistrar::LookRegistrar(const char* name, std::function<void(const QString& folder)> render) {
    registry().emplace_back(QString::fromUtf8(name), std::move(render));
}

namespace looks {

// Processes pending events once, so that showing and activating the window take effect before the
// picture. The window stays shown; hiding or unloading it is up to the caller.
QImage grabWindow(QWidget* window) {
    window->show();
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
    return window->grab().toImage();
}

void waitForPaint(platform::web::WebBrowser* browser) {
    // The flag is cleared first so that a true left by an earlier call does not count. The inner
    // request is made inside the first frame's callback, so it is answered in the frame after
    // that.
    browser->execute(QStringLiteral("window.__painted=false;requestAnimationFrame(function(){"
                                    "requestAnimationFrame(function(){window.__painted=true;});});"));
    QElapsedTimer clock;
    clock.start();
    // Gives up after five seconds and carries on, so a page that does not answer delays the run
    // but cannot hang it.
    while (clock.elapsed() < 5000) {
        const auto r = browser->evaluate(QStringLiteral("return window.__painted===true;"));
        if (r.ok() && r.value.toBool()) {
            break;
        }
        // Runs an event loop for 20 ms between two questions, so that the browser can work while
        // this function waits.
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // The view composes the frame it was sent.
    QEventLoop loop;
    QTimer::singleShot(150, &loop, &QEventLoop::quit);
    loop.exec();
}

Sheet::Sheet(QString title, QStringList columns, QColor background, QColor text)
    : title_(std::move(title)), columns_(std::move(columns)), background_(background), text_(text) {}

void Sheet::addRow(const QString& label, const QList<QImage>& cells) {
    rows_.append({label, cells});
}

// Works in two passes: the first measures column widths and row heights, the second draws with the
// same sizes. Cells beyond the number of columns are left out of both.
bool Sheet::save(const QString& path) const {
    constexpr int Margin = 16;
    constexpr int Gap = 14;
    constexpr int LabelWidth = 130;
    constexpr int HeadHeight = 22;
    // No column is narrower than 60 pixels, which leaves room for its heading above small
    // pictures.
    QList<int> widths(columns_.size(), 60);
    QList<int> heights;
    for (const auto& row : rows_) {
        int h = 0;
        for (qsizetype i = 0; i < row.second.size() && i < widths.size(); ++i) {
            widths[i] = std::max(widths[i], row.second[i].width());
            h = std::max(h, row.second[i].height());
        }
        heights.append(h);
    }
    // With one column 305 wide and one row 60 high, the sheet is 32 + 130 + 305 + 14 = 481 wide
    // and 32 + 44 + 60 + 14 = 150 high.
    int width = 2 * Margin + LabelWidth;
    for (int w : widths) {
        width += w + Gap;
    }
    int height = 2 * Margin + 2 * HeadHeight;
    for (int h : heights) {
        height += h + Gap;
    }
    QImage sheet(width, height, QImage::Format_ARGB32);
    sheet.fill(background_);
    QPainter p(&sheet);
    QFont font(QStringLiteral("Calibri"), 10);
    p.setPen(text_);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(Margin, Margin, width - 2 * Margin, HeadHeight), Qt::AlignLeft | Qt::AlignVCenter,
               title_);
    font.setBold(false);
    p.setFont(font);
    int x = Margin + LabelWidth;
    for (qsizetype i = 0; i < columns_.size(); ++i) {
        p.drawText(QRect(x, Margin + HeadHeight, widths[i], HeadHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   columns_[i]);
        x += widths[i] + Gap;
    }
    int y = Margin + 2 * HeadHeight;
    for (qsizetype r = 0; r < rows_.size(); ++r) {
        p.drawText(QRect(Margin, y, LabelWidth, heights[r]), Qt::AlignLeft | Qt::AlignVCenter,
                   rows_[r].first);
        // Starts at the same x as the headings and takes the same steps, which keeps each cell
        // under its heading.
        x = Margin + LabelWidth;
        for (qsizetype i = 0; i < rows_[r].second.size() && i < widths.size(); ++i) {
            p.drawImage(QPoint(x, y), rows_[r].second[i]);
            x += widths[i] + Gap;
        }
        y += heights[r] + Gap;
    }
    p.end();
    return sheet.save(path);
}

} // namespace looks

int main(int argc, char** argv) {
    // Built before the arguments are counted, because QApplication removes the options meant for
    // Qt, such as -platform, from argc and argv.
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: render_looks FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "render_looks: cannot create %s\n", argv[1]);
        return 1;
    }
    for (const auto& [name, render] : registry()) {
        std::printf("rendering %s\n", qPrintable(name));
        render(folder);
    }
    return 0;
}
