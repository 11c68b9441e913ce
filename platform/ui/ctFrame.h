#pragma once

#include <QString>
#include <QWidget>

// The plain container control: a child window that holds other controls,
// draws nothing of its own, keeps a tooltip text for its host and answers its
// native window id as hWnd. The text is only kept: the tip a user sees is the
// one a tooltip window attaches to the frame's handle.
namespace platform::ui {

class ctFrame final : public QWidget {
    Q_OBJECT
public:
    explicit ctFrame(QWidget* parent = nullptr);

    [[nodiscard]] QString ToolTipText() const { return toolTipText_; }
    void setToolTipText(const QString& text) { toolTipText_ = text; }

    // The frame's native window id; the first read gives the frame a native
    // window of its own.
    [[nodiscard]] WId hWnd();

    // Moves and sizes the frame, in pixels of its parent.
    void Move(int left, int top, int width, int height);

private:
    QString toolTipText_;
};

} // namespace platform::ui
