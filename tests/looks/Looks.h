#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <functional>

class QWidget;
namespace platform::web {
class WebBrowser;
}

// The look renderer's registry: each group of looks (one .cpp file) registers
// a function that renders its PNG files into the folder it is given.
struct LookRegistrar {
    LookRegistrar(const char* name, std::function<void(const QString& folder)> render);
};

namespace looks {

// Shows the widget as a window of its own, makes it the active window (so
// that focus looks can be drawn) and returns its picture.
QImage grabWindow(QWidget* window);

// The page of a browser draws on its own schedule: waits until it has painted
// two frames since the last change (with a limit), then lets the view compose it.
void waitForPaint(platform::web::WebBrowser* browser);

// A sheet of pictures: rows of cells under column headings, on a background.
class Sheet {
public:
    Sheet(QString title, QStringList columns, QColor background, QColor text);
    void addRow(const QString& label, const QList<QImage>& cells);
    bool save(const QString& path) const;

private:
    QString title_;
    QStringList columns_;
    QColor background_;
    QColor text_;
    QList<QPair<QString, QList<QImage>>> rows_;
};

} // namespace looks
