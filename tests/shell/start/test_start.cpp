// Tests of the start routine: the command line, the settings it reads, a second copy and the program's icon.

#include "connectors/auth/frmCompleteAuthorization.h"
#include "foundation/ProgramState.h"
#include "foundation/image/cGDIpToken.h"
#include "foundation/windows/ProgramIcon.h"
#include "foundation/windows/frmError.h"
#include "foundation/windows/frmSck.h"
#include "platform/shell/ShellOpen.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalShow.h"
#include "platform/ui/ProgramEnd.h"
#include "shell/clsTray.h"
#include "shell/modMain.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Another copy of the program, running until it is stopped.
class OtherCopy {
public:
    // Blocks until the probe has printed "ready", so a test that goes on after this line knows the
    // other copy is up. Each wait is limited to 10 seconds; when one runs out, the loop ends and
    // output_ holds whatever had come by then.
    OtherCopy() {
        process_.setProgram(QStringLiteral(INSTANCE_PROBE));
        process_.start();
        EXPECT_TRUE(process_.waitForStarted(10000));
        while (!output_.contains("ready") && process_.waitForReadyRead(10000)) {
            output_ += process_.readAllStandardOutput();
        }
    }
    ~OtherCopy() { stop(); }
    // Closing the probe's standard input is the request to end in an orderly way. A process that
    // is no longer running is left alone, so the destructor may follow an explicit stop() or
    // kill().
    void stop() {
        if (process_.state() != QProcess::NotRunning) {
            process_.closeWriteChannel();
            process_.waitForFinished(10000);
        }
    }
    // Unlike stop(), this gives the probe no chance to run its own cleanup, which is how the tests
    // get a crashed copy.
    void kill() {
        process_.kill();
        process_.waitForFinished(10000);
    }
    // Searches only what the constructor read, so the answer tells what the probe saw when it
    // started and does not change as other copies come and go. It is also false if the probe
    // printed nothing.
    [[nodiscard]] bool sawAnother() const { return output_.contains("previous=1"); }

private:
    QProcess process_;
    QByteArray output_;
};

// Lets modMain::Main run unattended inside the test process: message boxes, the program's end and
// modal windows are caught by handlers that write to the members below. Each test has a runtime
// folder of its own, so copies started elsewhere are not seen.
class StartRoutine : public ::testing::Test {
protected:
    void SetUp() override {
        ProgramState = ProgramStateRecord{};
        oldRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        // The XDG rules ask for a runtime folder that only its owner can enter.
        QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
        platform::ui::setMessageBoxPresenter([this](const platform::ui::MessageBoxRequest& r) {
            boxes.append(r);
            return platform::ui::MsgBoxResult::OK;
        });
        // Counts the request to end instead of ending the process. Main therefore returns to the
        // test, which can check both its false result and the count.
        platform::ui::setEndHandler([this](int) { ++ends; });
        // Notes the splash's mode and the modal flag at the moment of showing, then closes the
        // window. Without the close a modal show would wait for a user.
        platform::ui::setModalPresenter([this](QWidget* window) {
            if (auto* splash = qobject_cast<frmSck*>(window)) {
                splashModes.append(splash->Mode());
                splashFlags.append(ProgramState.blnModalOpen);
            }
            window->close();
        });
    }
    void TearDown() override {
        // The handlers hold a pointer to this fixture, so they must be gone before it is
        // destroyed.
        platform::ui::setMessageBoxPresenter({});
        platform::ui::setEndHandler({});
        platform::ui::setModalPresenter({});
        qputenv("XDG_RUNTIME_DIR", oldRuntime_);
        ProgramState = ProgramStateRecord{};
    }
    // The values go into the XML unescaped, so callers must pass text without markup characters.
    void writeSettings(const QByteArray& uploadSize, const QByteArray& skin, const QByteArray& uploadPrompt,
                       const QByteArray& startupPrompt) {
        tmp.writeFile(u"data/Korvanti/Zembra/Data/Settings.xml"_qs,
                      "<Settings><UploadSize>" + uploadSize + "</UploadSize><Skin>" + skin +
                          "</Skin><UploadPrompt>" + uploadPrompt + "</UploadPrompt><StartupPrompt>" +
                          startupPrompt + "</StartupPrompt></Settings>");
    }

    TempProgramFolder tmp;
    QTemporaryDir runtime_;
    QByteArray oldRuntime_;
    QList<platform::ui::MessageBoxRequest> boxes;
    QStringList splashModes;
    QList<bool> splashFlags;
    int ends = 0;
};

TEST_F(StartRoutine, ErrorOnTheCommandLineShowsOneBoxAndEnds) {
    EXPECT_FALSE(modMain::Main(u"Error"_qs));
    // A hard stop on the wrong count, because the next lines read boxes[0], which does not exist
    // in an empty list.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].prompt, u"To enable this feature, please run I.E. as an Admin."_qs);
    EXPECT_EQ(boxes[0].style, 64);
    EXPECT_EQ(boxes[0].title, u"Zembra"_qs);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(ProgramState.strSettingsFile, QString()) << "ended before the paths were formed";
    EXPECT_TRUE(splashModes.isEmpty());
}

// No settings file is written here, so every setting checked below has to come from the program's
// own defaults.
TEST_F(StartRoutine, WithoutADocumentStartsWithTheDefaults) {
    ASSERT_TRUE(modMain::Main(QString()));
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(ends, 0);
    const QString folder = tmp.root() + u"/data/Korvanti/Zembra/"_qs;
    EXPECT_EQ(ProgramState.strAppDataPath, folder);
    EXPECT_EQ(ProgramState.strResourcesPath, folder + u"Resources/"_qs);
    EXPECT_EQ(ProgramState.strDataPath, folder + u"Data/"_qs);
    EXPECT_EQ(ProgramState.strSettingsFile, folder + u"Data/Settings.xml"_qs);
    EXPECT_TRUE(ProgramState.blnInternetOK);
    EXPECT_EQ(ProgramState.intMaxPhotos, 100);
    EXPECT_EQ(ProgramState.lngUploadSize, 0);
    EXPECT_EQ(ProgramState.lngSkin, 0);
    EXPECT_FALSE(ProgramState.blnUploadPrompt);
    EXPECT_FALSE(ProgramState.blnStartupPrompt);
    EXPECT_FALSE(QDir(folder + u"Data"_qs).exists()) << "the program creates no folder";
    EXPECT_TRUE(ProgramState.objTray && ProgramState.objGdipToken)
        << "the photo set and the image token exist";
    EXPECT_EQ(ProgramState.objTray->Count(), 0);
    EXPECT_NE(ProgramState.objGdipToken->Token(), 0) << "the image library is started";
    EXPECT_EQ(splashModes, QStringList{u"Splash"_qs}) << "the splash was shown modally";
    EXPECT_EQ(splashFlags, QList<bool>{false}) << "without the modal guard";
}

// Each value falls back on its own, so one bad value does not spoil its neighbours: in the "abc"
// row the size and the skin become 0 while the startup prompt is still read as true.
TEST_F(StartRoutine, ReadsTheFourSettingsAndKeepsDefaultsForValuesOutOfForm) {
    struct Case {
        QByteArray size, skin, uploadPrompt, startupPrompt;
        std::int32_t expectedSize, expectedSkin;
        bool expectedUpload, expectedStartup;
    };
    // The flags are true only for the exact text "True"; "true", "TRUE" and " True" give false.
    // Sizes such as "999" and skins such as "7", "-1" and "2x" are out of form and give 0, while
    // "1600" and "5" are taken.
    const Case cases[] = {
        {"800", "3", "True", "True", 800, 3, true, true},
        {"1600", "5", "true", "False", 1600, 5, false, false},
        {"1024", "0", " True", "True ", 1024, 0, false, false},
        {"abc", "7", "", "True", 0, 0, false, true},
        {"999", "-1", "TRUE", "True", 0, 0, false, true},
        {"0", "2x", "False", "", 0, 0, false, false},
    };
    for (const Case& c : cases) {
        // A fresh record for each case, so that a value left from the case before cannot pass for
        // one just read.
        ProgramState = ProgramStateRecord{};
        writeSettings(c.size, c.skin, c.uploadPrompt, c.startupPrompt);
        ASSERT_TRUE(modMain::Main(QString()));
        EXPECT_EQ(ProgramState.lngUploadSize, c.expectedSize) << c.size.constData();
        EXPECT_EQ(ProgramState.lngSkin, c.expectedSkin) << c.skin.constData();
        EXPECT_EQ(ProgramState.blnUploadPrompt, c.expectedUpload) << "'" << c.uploadPrompt.constData() << "'";
        EXPECT_EQ(ProgramState.blnStartupPrompt, c.expectedStartup)
            << "'" << c.startupPrompt.constData() << "'";
    }
    EXPECT_TRUE(boxes.isEmpty());
}

// The root element is not closed. The 800 stands before the error and is still not taken, so a
// broken document counts as no document at all.
TEST_F(StartRoutine, MalformedDocumentKeepsTheDefaultsSilently) {
    tmp.writeFile(u"data/Korvanti/Zembra/Data/Settings.xml"_qs, "<Settings><UploadSize>800</UploadSize>");
    ASSERT_TRUE(modMain::Main(QString()));
    EXPECT_EQ(ProgramState.lngUploadSize, 0);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(StartRoutine, SecondCopyIsRefusedOnlyWithAnEmptyCommandLine) {
    writeSettings("800", "1", "True", "True");
    OtherCopy other;

    ASSERT_TRUE(modMain::Main(u"error"_qs)) << "another case is not the Error word";
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(ProgramState.lngUploadSize, 800);
    EXPECT_TRUE(splashModes.isEmpty()) << "a second copy with arguments shows no splash";

    // Reset after the first call has read 800, so that the 0 checked below shows that the refused
    // start read nothing.
    ProgramState = ProgramStateRecord{};
    EXPECT_FALSE(modMain::Main(QString()));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].prompt, u"Zembra is already open. Please access it from the Task Bar."_qs);
    EXPECT_EQ(boxes[0].style, 64);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(ProgramState.lngUploadSize, 0) << "ended before the settings were read";
    EXPECT_TRUE(splashModes.isEmpty());

    other.stop();
    boxes.clear();
    ProgramState = ProgramStateRecord{};
    EXPECT_TRUE(modMain::Main(QString())) << "once the other copy has ended, this one starts";
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(StartRoutine, OnlyTheProgramsOwnPagesOpenAfterTheStart) {
    const QString page = tmp.writeFile(u"data/Korvanti/Zembra/Resources/howitworks.html"_qs, "<html></html>");
    const QString other = tmp.writeFile(u"data/Korvanti/Zembra/Data/page.html"_qs, "<html></html>");
    QStringList opened;
    // The recorder stands in for the real shell, so no page opens on the desktop. The one it
    // replaces is kept and put back at the end.
    const auto previous =
        platform::shell::setShellRecorder([&](const QString&, const QString& target, const QStringList&) {
            opened.append(target);
            return platform::shell::ShellOpenResult::Opened;
        });
    ASSERT_TRUE(modMain::Main(QString()));
    EXPECT_EQ(platform::shell::ShellOpen(page), platform::shell::ShellOpenResult::Opened);
    // The refusal comes before the recorder is reached, which is why opened holds only the page
    // from Resources.
    EXPECT_EQ(platform::shell::ShellOpen(other), platform::shell::ShellOpenResult::Refused);
    EXPECT_EQ(opened, QStringList{page});
    platform::shell::setShellRecorder(previous);
    // This folder is set for the whole process and TearDown does not touch it, so it is cleared
    // here for the tests that follow.
    platform::shell::setOwnPagesFolder(QString());
}

TEST_F(StartRoutine, TheWindowsThatTakeTheApplicationsIconShowTheProgramsIcon) {
    // Starts from an empty icon, so that the match below can only come from the start routine.
    QApplication::setWindowIcon(QIcon());
    ASSERT_TRUE(modMain::Main(QString()));
    // Equal cache keys mean the same icon data, which is a stricter check than two icons that look
    // alike.
    EXPECT_EQ(QApplication::windowIcon().cacheKey(), ProgramIcon::Icon().cacheKey());
    {
        const connectors::frmCompleteAuthorization& complete = connectors::frmCompleteAuthorization::Get();
        EXPECT_FALSE(complete.windowIcon().isNull());
        EXPECT_EQ(complete.windowIcon().cacheKey(), ProgramIcon::Icon().cacheKey());
        const frmError& error = frmError::Get();
        EXPECT_EQ(error.windowIcon().cacheKey(), ProgramIcon::Icon().cacheKey());
    }
    connectors::frmCompleteAuthorization::Unload();
    frmError::Unload();
    // Deletions put off with deleteLater wait for an event loop, and none is running here. Sending
    // them by hand makes the windows go before the icon is cleared.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::setWindowIcon(QIcon());
}

TEST_F(StartRoutine, TheCopyMarkFollowsTheRuntimeFolder) {
    // A start in one runtime folder, then the folder changes (as for a new
    // session): another copy running in the new folder is seen.
    ASSERT_TRUE(modMain::Main(u"x"_qs));
    QTemporaryDir later;
    ASSERT_TRUE(later.isValid());
    QFile::setPermissions(later.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(later.path()));
    OtherCopy other;
    ASSERT_FALSE(other.sawAnother()) << "this process left a mark in the new folder before it started there";

    // The first start took place in the old folder. This one has to look in the folder the
    // variable names now, or it would miss the other copy.
    ProgramState = ProgramStateRecord{};
    boxes.clear();
    EXPECT_FALSE(modMain::Main(QString()));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].prompt, u"Zembra is already open. Please access it from the Task Bar."_qs);
    other.stop();
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
}

TEST_F(StartRoutine, RunningCopiesSeeEachOtherAndCrashedOnesDoNotCount) {
    OtherCopy first;
    EXPECT_FALSE(first.sawAnother());
    OtherCopy second;
    EXPECT_TRUE(second.sawAnother());
    // Both are stopped properly so that their locks are gone; the count of one file below would
    // otherwise include them.
    first.stop();
    second.stop();

    // A copy killed without a chance to clean up leaves its lock behind.
    OtherCopy crashed;
    crashed.kill();
    // The file is really still there, so the result of the third copy shows that a lock without a
    // living owner does not count.
    ASSERT_EQ(QDir(runtime_.path() + u"/zembra-instances"_qs).entryList(QDir::Files).size(), 1);
    OtherCopy third;
    EXPECT_FALSE(third.sawAnother());
}

} // namespace
