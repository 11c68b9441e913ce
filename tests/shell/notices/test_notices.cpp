// Tests of the install advice and the after-upload notice: rows, links and their settings.

#include "button/qvButton.h"
#include "connectors/SettingsDocument.h"
#include "foundation/ProgramState.h"
#include "platform/shell/ShellOpen.h"
#include "platform/ui/ctCheck.h"
#include "shell/notices/DownloadLink.h"
#include "shell/notices/frmPluginsPrompt.h"
#include "shell/notices/frmShowUploadPrompt.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPresenter.h"
#include "support/TempProgramFolder.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>

namespace {

// One section per client, with the key names the links are looked up by. The first address has an
// ampersand in its query, so a test can see that it reaches the shell whole.
const QString kPages = QStringLiteral("[SkyDrive]\nDownloadPage=https://sky.example/get?a=1&b=2\n"
                                      "[Google]\nDriveDownloadPage=https://drive.example/download\n"
                                      "[Dropbox]\nDownloadPage=https://box.example/install\n");

// A fresh program folder with the shipped settings document and the download
// pages configured; the shell's "open" is recorded, never carried out.
class Notices : public ::testing::Test {
protected:
    // The state is reset first, then filled from the new folder, whose path the settings file
    // needs. The services text is written after the shipped files, so it is the one that stands.
    void SetUp() override {
        ProgramState = ProgramStateRecord{};
        folder_ = std::make_unique<TempProgramFolder>();
        folder_->installShippedFiles();
        ProgramState.strSettingsFile = folder_->programFolder() + QStringLiteral("Data/Settings.xml");
        writeServices(kPages);
        ProgramState.blnStartupPrompt = true;
        ProgramState.blnUploadPrompt = true;
        // The recorder captures this fixture, so TearDown has to remove it before the fixture
        // goes.
        platform::shell::setShellRecorder(
            [this](const QString& verb, const QString& target, const QStringList&) {
                // Kept as verb, blank, target, in the order of the calls. The answer Opened makes
                // the caller go on as after a real success.
                opened.append(verb + QLatin1Char(' ') + target);
                return platform::shell::ShellOpenResult::Opened;
            });
    }
    // Unloads both windows even if a test ended early or left one open, and runs their queued
    // deletions while the recorder, the state and the folder still exist. The folder goes last.
    void TearDown() override {
        frmPluginsPrompt::Unload();
        frmShowUploadPrompt::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::shell::setShellRecorder({});
        ProgramState = ProgramStateRecord{};
        folder_.reset();
    }

    // Replaces the whole services text. Call it before the window is made, as the tests here do.
    void writeServices(const QString& text) {
        folder_->writeFile(QStringLiteral("data/Korvanti/Zembra/Data/Services.ini"), text.toUtf8());
    }
    // Reads the file itself rather than ProgramState, so it shows what was really saved. The
    // fallback "(missing)" tells an absent value from a stored "False" or an empty one.
    [[nodiscard]] static QString stored(const QString& path) {
        return SettingsDocument::readValue(ProgramState.strSettingsFile, path, QStringLiteral("(missing)"));
    }

    QStringList opened;
    std::unique_ptr<TempProgramFolder> folder_;
};

// Uses isHidden because isVisible is false for every child of a window that has not been shown, as
// in the tests that only load the advice. isHidden tells whether the label itself was hidden.
bool shown(const QWidget* w) {
    return !w->isHidden();
}

// Every combination of installed clients: an installed one gets "Installed"
// appended to its row, a missing one its link.
TEST_F(Notices, AdviceRowsForEachCombinationOfInstalledClients) {
    // Each bit of mask stands for one client: 5 is binary 101, so the first and third are
    // installed and the second is missing. 0 to 7 covers all eight cases.
    for (int mask = 0; mask < 8; ++mask) {
        SCOPED_TRACE(mask);
        const bool sky = (mask & 1) != 0, drive = (mask & 2) != 0, box = (mask & 4) != 0;
        ProgramState.strSkyDriveFolder = sky ? QStringLiteral("/home/u/SkyDrive/") : QString();
        // Blanks alone are no folder.
        ProgramState.strGoogleDriveFolder =
            drive ? QStringLiteral("/home/u/Google Drive/") : QStringLiteral("  ");
        ProgramState.strDropboxFolder = box ? QStringLiteral("/home/u/Dropbox/Apps/Zembra/") : QString();
        // Made anew in each pass, after the folders are set, and unloaded at the end, so no row
        // keeps its text from the case before.
        frmPluginsPrompt& advice = frmPluginsPrompt::Get();
        EXPECT_EQ(advice.lblCaption()->text(), QStringLiteral("Information"));
        // The rows are compared to the letter, blanks included: this one has a blank after its
        // dash, the other two have none.
        EXPECT_EQ(advice.lblSkydrive()->text(),
                  sky ? QStringLiteral("1) Skydrive - Installed") : QStringLiteral("1) Skydrive - "));
        EXPECT_EQ(advice.lblgdrive()->text(),
                  drive ? QStringLiteral("2) Google Drive -Installed") : QStringLiteral("2) Google Drive -"));
        EXPECT_EQ(advice.lbldropbox()->text(),
                  box ? QStringLiteral("3) Dropbox -Installed") : QStringLiteral("3) Dropbox -"));
        EXPECT_EQ(shown(advice.lblskydrivedownload()), !sky);
        EXPECT_EQ(shown(advice.lblgdrivedownload()), !drive);
        EXPECT_EQ(shown(advice.lbldropboxdownload()), !box);
        EXPECT_EQ(advice.lblskydrivedownload()->text(), QStringLiteral("Click to Download"));
        // A link sits after its row's text, not over it.
        if (!sky) {
            // The text's right edge is the label's x plus the text's width in its own font. With x
            // 10 and a width of 120, the link may start at 130 or beyond.
            EXPECT_GE(advice.lblskydrivedownload()->x(),
                      advice.lblSkydrive()->x() + advice.lblSkydrive()->fontMetrics().horizontalAdvance(
                                                      advice.lblSkydrive()->text()));
        }
        frmPluginsPrompt::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(Notices, AnUnconfiguredDownloadPageHidesItsLink) {
    // Covers both ways to be unconfigured: the first client has an empty value, the second has no
    // section at all. No client folder is set, so a link hidden here is hidden for want of a page.
    writeServices(
        QStringLiteral("[SkyDrive]\nDownloadPage=\n[Dropbox]\nDownloadPage=https://box.example/install\n"));
    frmPluginsPrompt& advice = frmPluginsPrompt::Get();
    EXPECT_FALSE(shown(advice.lblskydrivedownload()));
    EXPECT_FALSE(shown(advice.lblgdrivedownload()));
    EXPECT_TRUE(shown(advice.lbldropboxdownload()));
    // The row must not claim "Installed" just because its link is gone.
    EXPECT_EQ(advice.lblSkydrive()->text(), QStringLiteral("1) Skydrive - "));
}

// A left click opens the client's page; a right-button click opens nothing,
// and the next left click opens again.
TEST_F(Notices, LinksOpenTheirPageUnlessRightButton) {
    frmPluginsPrompt& advice = frmPluginsPrompt::Get();
    advice.show();
    QTest::mouseClick(advice.lblskydrivedownload(), Qt::LeftButton);
    // This right click leaves the flag set, and the next one finds it set already; the left click
    // after them must clear it and open its page.
    QTest::mouseClick(advice.lblgdrivedownload(), Qt::RightButton);
    EXPECT_TRUE(advice.RightButtonDown());
    QTest::mouseClick(advice.lbldropboxdownload(), Qt::RightButton);
    QTest::mouseClick(advice.lbldropboxdownload(), Qt::LeftButton);
    EXPECT_FALSE(advice.RightButtonDown());
    // The middle button opens the page too: only the right one is held back.
    QTest::mouseClick(advice.lblgdrivedownload(), Qt::MiddleButton);
    // Five clicks give three entries, in click order; the two right clicks leave none.
    EXPECT_EQ(opened, QStringList({QStringLiteral("open https://sky.example/get?a=1&b=2"),
                                   QStringLiteral("open https://box.example/install"),
                                   QStringLiteral("open https://drive.example/download")}));
}

TEST_F(Notices, AdviceOkClearChangesNothingTickedSwitchesOff) {
    {
        frmPluginsPrompt& advice = frmPluginsPrompt::Get();
        advice.show();
        QWidget* ok = advice.cmdOK();
        // If a child widget covers the button's centre, a real click would land on that child, so
        // the click is sent there; otherwise it goes to the button itself. mapFrom turns the
        // centre from the button's coordinates into the child's.
        QWidget* target = ok->childAt(ok->rect().center()) != nullptr ? ok->childAt(ok->rect().center()) : ok;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(ok, ok->rect().center()));
        EXPECT_FALSE(frmPluginsPrompt::IsLoaded());
        EXPECT_TRUE(ProgramState.blnStartupPrompt);
        EXPECT_EQ(stored(SettingsDocument::Path::StartupPrompt), QStringLiteral("True"));
    }
    // Finishes off the first window before Get makes the second, which must start with its own box
    // state.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frmPluginsPrompt& advice = frmPluginsPrompt::Get();
    advice.chkDoNotShowMeAgain()->setValue(true);
    advice.cmdOK_Click();
    EXPECT_FALSE(frmPluginsPrompt::IsLoaded());
    EXPECT_FALSE(ProgramState.blnStartupPrompt);
    EXPECT_EQ(stored(SettingsDocument::Path::StartupPrompt), QStringLiteral("False"));
    // Each window writes its own switch; the other one's stored value must stay as it was.
    EXPECT_EQ(stored(SettingsDocument::Path::UploadPrompt), QStringLiteral("True"));
}

TEST_F(Notices, UploadNoticeTextAndSwitch) {
    {
        frmShowUploadPrompt& notice = frmShowUploadPrompt::Get();
        EXPECT_EQ(notice.lblCaption()->text(), QStringLiteral("Important "));
        // Checks the opening words of the message; the rest of its text is free to change.
        EXPECT_TRUE(notice.lblMessage()->text().startsWith(
            QStringLiteral("\"Your Photos have been Zembraed to the selected service\". Depending")));
        EXPECT_EQ(notice.chkDoNotShowMeAgain()->text(), QStringLiteral("Don't show this message again"));
        notice.cmdOK_Click();
        EXPECT_TRUE(ProgramState.blnUploadPrompt);
        EXPECT_EQ(stored(SettingsDocument::Path::UploadPrompt), QStringLiteral("True"));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frmShowUploadPrompt& notice = frmShowUploadPrompt::Get();
    // The same steps as for the advice, on the second window, and again the other switch must stay
    // "True" in the file.
    notice.chkDoNotShowMeAgain()->setValue(true);
    notice.cmdOK_Click();
    EXPECT_FALSE(frmShowUploadPrompt::IsLoaded());
    EXPECT_FALSE(ProgramState.blnUploadPrompt);
    EXPECT_EQ(stored(SettingsDocument::Path::UploadPrompt), QStringLiteral("False"));
    EXPECT_EQ(stored(SettingsDocument::Path::StartupPrompt), QStringLiteral("True"));
}

// Without a loadable document the advice is still off for this run, the
// notice stays on; both windows close without a word.
TEST_F(Notices, DocumentThatDoesNotLoad) {
    QFile::remove(ProgramState.strSettingsFile);
    // A script with no expectations: finish is there to show that neither window put up a message.
    ScriptedPresenter presenter;
    frmPluginsPrompt::Get().chkDoNotShowMeAgain()->setValue(true);
    frmPluginsPrompt::Get().cmdOK_Click();
    frmShowUploadPrompt::Get().chkDoNotShowMeAgain()->setValue(true);
    frmShowUploadPrompt::Get().cmdOK_Click();
    presenter.finish();
    // The two windows differ here: the advice turns its switch off even when nothing can be
    // stored, while the notice leaves its own on.
    EXPECT_FALSE(ProgramState.blnStartupPrompt);
    EXPECT_TRUE(ProgramState.blnUploadPrompt);
    EXPECT_FALSE(frmPluginsPrompt::IsLoaded());
    EXPECT_FALSE(frmShowUploadPrompt::IsLoaded());
    // Closing the windows must not create a new settings document in place of the lost one.
    EXPECT_FALSE(QFile::exists(ProgramState.strSettingsFile));
}

// A save that fails (the file size limit stops the write, even for root) is
// reported, and the window still closes.
TEST_F(Notices, FailedSaveIsReportedAndTheWindowCloses) {
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the program can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ScriptedPresenter presenter;
    // The messages are expected in the order of the clicks below, the advice first, each naming
    // its own form.
    for (const QString& form : {QStringLiteral("frmPluginsPrompt"), QStringLiteral("frmShowUploadPrompt")}) {
        presenter.expectMessageBox(
            {QStringLiteral("Error 75 (Path/File access error) in procedure cmdOK_Click of Form ") + form, 48,
             QStringLiteral("Zembra")},
            platform::ui::MsgBoxResult::OK);
    }
    // Both windows are made and ticked before the limit is set, so that it bears on little more
    // than the two saves.
    frmPluginsPrompt::Get().chkDoNotShowMeAgain()->setValue(true);
    frmShowUploadPrompt::Get().chkDoNotShowMeAgain()->setValue(true);
    struct rlimit small = old;
    // Sixteen bytes are too few for the settings document. Only the soft limit is lowered; the
    // hard one stays, so the process may raise it again.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    frmPluginsPrompt::Get().cmdOK_Click();
    frmShowUploadPrompt::Get().cmdOK_Click();
    // Put back before anything else is checked, because the limit holds for every file this
    // process writes, a test report among them.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, previous);
    presenter.finish();
    EXPECT_FALSE(frmPluginsPrompt::IsLoaded());
    EXPECT_FALSE(frmShowUploadPrompt::IsLoaded());
    EXPECT_FALSE(ProgramState.blnStartupPrompt);
    EXPECT_TRUE(ProgramState.blnUploadPrompt);
    // The document is whole and unchanged.
    EXPECT_EQ(stored(SettingsDocument::Path::StartupPrompt), QStringLiteral("True"));
    EXPECT_EQ(stored(SettingsDocument::Path::UploadPrompt), QStringLiteral("True"));
}

} // namespace
