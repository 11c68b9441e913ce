#pragma once

#include "platform/ui/DialogStyle.h"
#include "platform/ui/FormInstance.h"

#include <QTimer>

// The "Done!" notice: shown modally without the guard, it closes itself
// 1000 ms after it loads, so the caller waits about a second.
class frmMsgAutoClose final : public platform::ui::StyledDialog,
                              public platform::ui::FormInstance<frmMsgAutoClose> {
    Q_OBJECT
public:
    frmMsgAutoClose();

    void SetTopMostWindow();

    // Shows the notice modally (no guard) and returns once it has closed.
    static void ShowDone();

    [[nodiscard]] QLabel* lblDone() const { return lblDone_; }
    [[nodiscard]] QTimer* tmrClose() const { return timer_; }

    void done(int result) override;

protected:
    void changeEvent(QEvent* event) override;

private:
    QLabel* lblDone_;
    QTimer* timer_;
};
