#pragma once

#include "foundation/windows/DialogButton.h"
#include "platform/ui/DialogStyle.h"
#include "platform/ui/FormInstance.h"

#include <cstdint>

// The program's own Yes/No/Cancel message box. Callers set the message and
// the three button flags, show it through modMain::ShowModal and then read
// ReturnCode: 0 Yes, 1 No, 2 Cancel or the close label. The result survives
// the window. Esc and a close by the window manager answer as the close
// label does (2), so no way of dismissing the box can mean Yes.
class frmMsgBox final : public platform::ui::StyledDialog, public platform::ui::FormInstance<frmMsgBox> {
    Q_OBJECT
public:
    frmMsgBox();

    void SetMessage(const QString& text);
    void ShowYes(bool show) { showYes_ = show; }
    void ShowNo(bool show) { showNo_ = show; }
    void ShowCancel(bool show) { showCancel_ = show; }

    [[nodiscard]] static std::int32_t ReturnCode() { return returnCode(); }

    // The window's parts, for its users and tests.
    [[nodiscard]] DialogButton* cmdYes() const { return cmdYes_; }
    [[nodiscard]] DialogButton* cmdNo() const { return cmdNo_; }
    [[nodiscard]] DialogButton* cmdCancel() const { return cmdCancel_; }
    [[nodiscard]] platform::ui::CloseLabel* lblClose() const { return lblClose_; }
    [[nodiscard]] QLabel* lblMessage() const { return lblMessage_; }

    void done(int result) override;
    // Esc and every close that is not one of the four controls.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    static std::int32_t& returnCode();
    void answer(std::int32_t code);
    void arrangeButtons();

    bool showYes_ = false;
    bool showNo_ = false;
    bool showCancel_ = false;
    platform::ui::TitleStrip* lblTitle_;
    platform::ui::CloseLabel* lblClose_;
    QLabel* lblMessage_;
    DialogButton* cmdYes_;
    DialogButton* cmdNo_;
    DialogButton* cmdCancel_;
};
