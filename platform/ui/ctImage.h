#pragma once

#include <QObject>
#include <QPixmap>
#include <QString>
#include <functional>
#include <vector>

// The picture store: pictures kept for other controls and windows, indexed
// from 1 in the order they were added. It shows nothing itself. A picture
// may be given as the drawing that makes it: it is drawn on its first use,
// so a window pays only for the pictures it shows.
namespace platform::ui {

class ctImage final : public QObject {
    Q_OBJECT
public:
    explicit ctImage(QObject* parent = nullptr);

    // Adds a picture at the end; returns its index.
    int Add(const QPixmap& picture);
    // Adds a picture drawn on its first use; returns its index.
    int Add(std::function<QPixmap()> draw);
    // Adds the picture of an image file; RuntimeError 481 when the file is
    // not a picture Qt can read.
    int AddFile(const QString& path);
    [[nodiscard]] int Count() const { return int(pictures_.size()); }
    // The picture at this index (1 … Count); RuntimeError 9 otherwise.
    [[nodiscard]] const QPixmap& Item(int index) const;
    void Clear() { pictures_.clear(); }

private:
    struct Picture {
        mutable QPixmap pixmap;
        mutable std::function<QPixmap()> draw; // until it has been drawn
    };
    std::vector<Picture> pictures_;
};

} // namespace platform::ui
