#pragma once

#include "foundation/windows/DialogButton.h"
#include "platform/ui/DialogStyle.h"

#include <QFrame>
#include <QList>

namespace connectors {

class AuthorizeCaller;

// What both two-step authorization windows share: the dialogs' borderless
// style with the title "Authorize" on a dragging frame, body texts, a main
// button and Cancel, and the one answer they give their caller. The main
// button sets Caller->OK(true) and closes; Cancel, Esc, Alt+F4 and a close by
// the window manager set Caller->OK(false).
class TwoStepWindow : public platform::ui::StyledDialog {
    Q_OBJECT
public:
    // The connector that opened the window; set before the window is shown.
    AuthorizeCaller* Caller = nullptr;

    [[nodiscard]] platform::ui::TitleStrip* Label2() const { return label2_; }
    [[nodiscard]] QFrame* fraDropbox() const { return fraDropbox_; }
    [[nodiscard]] DialogButton* cmdMain() const { return cmdMain_; }
    [[nodiscard]] DialogButton* cmdCancel() const { return cmdCancel_; }
    [[nodiscard]] const QList<QLabel*>& bodyTexts() const { return bodyTexts_; }

    void done(int result) override;

Q_SIGNALS:
    // Raised when a press on the form, the title frame or the title label
    // hands the window to the window system's move loop.
    void dragStarted();

protected:
    // objectName and the main button's caption; the body texts top to bottom.
    TwoStepWindow(const QString& name, const QString& mainCaption, const QStringList& texts);

    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Unloads the window of the derived class (its one instance).
    virtual void unloadSelf() = 0;

private:
    void answer(bool ok);
    void startDrag();

    QFrame* fraDropbox_;
    platform::ui::TitleStrip* label2_;
    QList<QLabel*> bodyTexts_;
    DialogButton* cmdMain_;
    DialogButton* cmdCancel_;
    bool answered_ = false;
};

} // namespace connectors
