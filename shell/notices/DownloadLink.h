#pragma once

#include <QLabel>

// A link label of the notices: underlined text with a hand cursor. Every
// press reports its button (MouseDown); a release inside the label after a
// press on it is a Click, whichever button it was, so the window decides
// what a right-button click does.
class DownloadLink final : public QLabel {
    Q_OBJECT
public:
    DownloadLink(const QString& text, QWidget* parent);

Q_SIGNALS:
    void MouseDown(Qt::MouseButton button);
    void Click();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};
