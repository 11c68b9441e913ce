// Tests of the "Locate Skype" window: its texts, the pick stored and the picks refused.

#include "button/qvButton.h"
#include "connectors/SettingsDocument.h"
#include "connectors/clients/frmSkypePath.h"
#include "foundation/ProgramState.h"
#include "foundation/TrayHost.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/ModalShow.h"
#include "support/ClickButton.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPresenter.h"
#include "support/TempProgramFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QTest>
#include <gtest/gtest.h>

using connectors::frmSkypePath;
namespace Path = SettingsDocument::Path;

namespace {

class SkypePathWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ProgramState = ProgramStateRecord{};
        tmp.installShippedFiles();
        ProgramState.strSettingsFile = tmp.programFolder() + u"Data/Settings.xml"_qs;
        program = tmp.writeFile(u"opt/skype/skype"_qs, "#!/bin/sh\n");
        QFile(program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Objects given to deleteLater() wait for an event loop, and none runs between tests.
    // Delivering the deletions here keeps a window from outliving its test.
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Shows the window, clicks Skype and gives the file dialog the answer.
    void pick(ScriptedPresenter::WindowAnswer answer) {
        ScriptedPresenter script;
        script
            .expectWindow({u"frmSkypePath"_qs},
                          [](QWidget* w) { clickButton(static_cast<frmSkypePath*>(w)->cmdOK()); })
            .expectWindow({{}, u"QFileDialog"_qs, u"Locate Skype"_qs}, [this, answer](QWidget* w) {
                // The flag has to be read while the dialog is up, because it is false again once
                // ShowModal returns.
                modalDuringDialog = ProgramState.blnModalOpen;
                answer(w);
            });
        platform::ui::ShowModal(&frmSkypePath::Get());
        script.finish();
        EXPECT_FALSE(frmSkypePath::IsLoaded()) << "the window unloads itself";
        EXPECT_FALSE(ProgramState.blnModalOpen);
    }

    TempProgramFolder tmp;
    QString program;
    bool modalDuringDialog = false;
};

} // namespace

TEST_F(SkypePathWindow, ShowsItsTextsAndOneButton) {
    frmSkypePath& w = frmSkypePath::Get();
    EXPECT_EQ(w.windowTitle(), u"Zembra"_qs);
    EXPECT_EQ(w.lblCaption()->text(), u"Skype"_qs);
    EXPECT_EQ(w.lblMessage()->text(),
              u"It seems that either Skype is not installed on your computer, or Zembra is unable to locate "
              "Skype. Click Skype to locate it, and complete your activity."_qs);
    EXPECT_EQ(w.findChildren<DialogButton*>().size(), 1);
    // The window was created by Get() but never shown modally, so it does not unload itself here
    // as it does in pick().
    frmSkypePath::Unload();
}

TEST_F(SkypePathWindow, ThePickIsStoredInTheSettingsAndTheProgramState) {
    pick(ScriptedPresenter::chooseFiles({program}));
    EXPECT_TRUE(modalDuringDialog);
    EXPECT_EQ(ProgramState.strSkypePath, program);
    EXPECT_EQ(SettingsDocument::readValue(ProgramState.strSettingsFile, Path::SkypePath), program);
    // The tray host's dialog was prepared as the window asks.
    const platform::ui::CommonDialog& cmdlg = TrayHost::cmdlg();
    EXPECT_EQ(cmdlg.InitDir, u"/opt/Skype/Phone"_qs);
    EXPECT_EQ(cmdlg.Flags, 0x38100C);
    EXPECT_TRUE(cmdlg.CancelError);
}

TEST_F(SkypePathWindow, CancelOrAnUnusablePickLeavesThePathEmpty) {
    const QString notAProgram = tmp.writeFile(u"opt/skype/readme.txt"_qs, "text");
    const struct {
        const char* what;
        ScriptedPresenter::WindowAnswer answer;
    } cases[] = {
        {"cancelled", ScriptedPresenter::reject()},
        {"not runnable", ScriptedPresenter::chooseFiles({notAProgram})},
    };
    for (const auto& c : cases) {
        // Cleared for each round, so that an empty path afterwards cannot be confused with a value
        // from the round before.
        ProgramState.strSkypePath.clear();
        pick(c.answer);
        EXPECT_EQ(ProgramState.strSkypePath, QString()) << c.what;
        EXPECT_EQ(SettingsDocument::readValue(ProgramState.strSettingsFile, Path::SkypePath), QString())
            << c.what;
    }
}

TEST_F(SkypePathWindow, APickIsNotUsedWhenTheSettingsDoNotLoad) {
    QFile::remove(ProgramState.strSettingsFile);
    tmp.writeFile(u"data/Korvanti/Zembra/Data/Settings.xml"_qs, "<Settings><broken");
    // The picked program is runnable, as in the test that succeeds, so the empty path can only
    // come from the broken settings document.
    pick(ScriptedPresenter::chooseFiles({program}));
    EXPECT_EQ(ProgramState.strSkypePath, QString());
}
