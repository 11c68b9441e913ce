// Tests of the print order window: login, order, cart and the connection box.

#include "PrintFake.h"
#include "button/qvButton.h"
#include "connectors/SettingsDocument.h"
#include "connectors/print/clsLifePics.h"
#include "connectors/print/frmLifePics.h"
#include "foundation/ProgramState.h"
#include "foundation/windows/WindowsFixture.h"
#include "foundation/windows/frmMsgBox.h"
#include "platform/shell/ShellOpen.h"
#include "platform/ui/ctMeter.h"
#include "support/ScriptedPresenter.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <string_view>

namespace {

// The order window on the fake print service, with the shell recording the
// pages it would open and the print chooser's two hooks counted.
class OrderWindow : public ::testing::Test {
protected:
    void SetUp() override {
        folder.installShippedFiles();
        ProgramState = ProgramStateRecord{};
        ProgramState.blnInternetOK = true;
        ProgramState.strSettingsFile = folder.programFolder() + QStringLiteral("Data/Settings.xml");
        // Pages are recorded instead of opened, and only the target is kept.
        platform::shell::setShellRecorder([this](const QString&, const QString& target, const QStringList&) {
            opened << target;
            return 42;
        });
        connectors::printChooser() = {[this] { ++chooserShown; }, [this] { ++chooserUnloaded; }};
    }
    // The recorder and hooks capture the fixture and are removed first, so unloading a window that
    // a test left open no longer reaches its counters. The deferred deletes then run here, as no
    // event loop will do it.
    void TearDown() override {
        platform::shell::setShellRecorder({});
        connectors::printChooser() = {};
        connectors::frmLifePics::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProgramState = ProgramStateRecord{};
    }
    // The content is the name repeated 50 times, so photos with different names differ in content;
    // "a.jpg" gives 250 bytes. Call it before open(), which passes the list to the service and the
    // window.
    QString addPhoto(const QString& name) {
        const QString path = folder.writeFile(QStringLiteral("photos/") + name, name.toUtf8().repeated(50));
        files << path;
        return path;
    }
    // The service and its settings are in place before Get() is called for the window. The start
    // is checked with EXPECT because ASSERT can only be used in functions that return void.
    connectors::frmLifePics& open(const QStringList& faults = {}, const QStringList& extra = {}) {
        fake = startPrintFake(folder, files, faults, extra);
        EXPECT_TRUE(fake->started());
        auto& window = connectors::frmLifePics::Get();
        window.Addfiles = files;
        return window;
    }
    static void typeLogin(connectors::frmLifePics& w, const QString& email, const QString& password) {
        w.txtEmailAddress()->setText(email);
        w.txtPassword()->setText(password);
    }

    TempProgramFolder folder;
    std::unique_ptr<FakeServices> fake;
    QStringList files;
    QStringList opened;
    int chooserShown = 0;
    int chooserUnloaded = 0;
};

TEST_F(OrderWindow, OrderRunsToTheCartAndDone) {
    addPhoto(QStringLiteral("a.jpg"));
    addPhoto(QStringLiteral("b.jpg"));
    addPhoto(QStringLiteral("c.jpg"));
    const QString typed = QStringLiteral("  ") + kPrintEmail + QStringLiteral(" ");
    // The service knows the address with the blanks the user typed.
    auto& w = open({}, {QStringLiteral("--email"), typed});
    // The meter as the user sees it after each photo (its own handler runs first).
    std::vector<int> meter;
    int maximum = 0;
    // Slots run in the order they were connected, so the window has already moved its meter when
    // this one reads it.
    QObject::connect(w.objLifePics(), &connectors::clsLifePics::UploadFileCount, &w, [&](std::int16_t) {
        meter.push_back(w.pbrStatus()->Value());
        maximum = w.pbrStatus()->Max();
    });
    typeLogin(w, typed, kPrintPassword);
    ScriptedPresenter presenter;
    presenter.expectWindow({QStringLiteral("frmMsgAutoClose")}, ScriptedPresenter::close());
    // Enter in the e-mail field does nothing; in the password field it logs in.
    QTest::keyClick(w.txtEmailAddress(), Qt::Key_Return);
    EXPECT_TRUE(fake->records().isEmpty());
    // The whole order runs inside this key press, and the window is unloaded by its end, so w is
    // not used in the checks below.
    QTest::keyClick(w.txtPassword(), Qt::Key_Return);
    presenter.finish();

    EXPECT_EQ(printProblems(*fake), QStringList());
    EXPECT_EQ(printRecords(*fake, QStringLiteral("UploadFile")).size(), 3);
    // The address goes to the service as typed and is remembered without blanks.
    EXPECT_EQ(printRecords(*fake, QStringLiteral("GetUserID"))[0]
                  .value(QStringLiteral("fields"))
                  .toArray()[1]
                  .toArray()[1]
                  .toString(),
              QStringLiteral("  ") + kPrintEmail + QStringLiteral(" "));
    EXPECT_EQ(SettingsDocument::readValue(ProgramState.strSettingsFile, SettingsDocument::Path::LifePicsMail),
              kPrintEmail);
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://print.test/cart?login=1&t=2")});
    EXPECT_EQ(maximum, 4);
    // The maximum is one more than the number of photos: 3 + 1 = 4. The meter already stands at 2
    // when the first photo is counted and reaches 4 with the third.
    EXPECT_EQ(meter, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(printRecords(*fake, QStringLiteral("EndSession")).size(), 1);
    EXPECT_EQ(chooserUnloaded, 1);
    EXPECT_FALSE(connectors::frmLifePics::IsLoaded());
}

TEST_F(OrderWindow, RememberedAddressFillsTheField) {
    // Stored with blanks on both sides, to show that the address is trimmed on reading as well.
    ASSERT_EQ(SettingsDocument::write(ProgramState.strSettingsFile, {{SettingsDocument::Path::LifePicsMail,
                                                                      QStringLiteral(" me@x.test ")}}),
              SettingsDocument::WriteResult::Written);
    auto& w = open();
    EXPECT_EQ(w.txtEmailAddress()->text(), QStringLiteral("me@x.test"));
    EXPECT_EQ(w.txtPassword()->echoMode(), QLineEdit::Password);
    // isVisibleTo() tells whether the panel would show if the window did, so the answer does not
    // depend on the window being on screen.
    EXPECT_TRUE(w.fraMain()->isVisibleTo(&w));
    EXPECT_FALSE(w.fraMainProgress()->isVisibleTo(&w));
}

// One case is refused at the session and the other at the login. In both the user gets one
// message, no photo is sent, and the window stays loaded with the login panel for another try.
TEST_F(OrderWindow, RefusedSessionOrLoginGoesBackToTheLoginPanel) {
    addPhoto(QStringLiteral("a.jpg"));
    struct Case {
        QStringList faults;
        QString password;
        QString text;
    } const cases[] = {
        {{QStringLiteral("BeginPartnerSession=status")},
         kPrintPassword,
         QStringLiteral("Failed to initiate session with Prints. Try again later.")},
        {{},
         QStringLiteral("wrong"),
         QStringLiteral(
             "Unable to Authenticate with Prints.\r\nPlease check E-mail/Password and try again.")},
    };
    for (const Case& c : cases) {
        auto& w = open(c.faults);
        typeLogin(w, kPrintEmail, c.password);
        ScriptedPresenter presenter;
        presenter.expectMessageBox({c.text, 64, QStringLiteral("Zembra")}, platform::ui::MsgBoxResult::OK);
        w.LoginAndUpload();
        presenter.finish();
        EXPECT_TRUE(w.fraMain()->isVisibleTo(&w));
        EXPECT_TRUE(printRecords(*fake, QStringLiteral("UploadFile")).isEmpty());
        EXPECT_TRUE(connectors::frmLifePics::IsLoaded());
        // The window is still loaded at this point; unloading it and running its deferred delete
        // keeps the typed login and the panel state out of the next case.
        connectors::frmLifePics::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The chooser is unloaded by a completed order, not by a refused one.
    EXPECT_EQ(chooserUnloaded, 0);
}

TEST_F(OrderWindow, OfflineLoginShowsTheConnectionBoxOnly) {
    auto& w = open();
    // Switched off after the window is open, so the check happens at login time. The empty record
    // list shows that not even a session was asked for.
    ProgramState.blnInternetOK = false;
    ScriptedPresenter presenter;
    presenter.expectWindow({QStringLiteral("frmInternetConnection")}, ScriptedPresenter::close());
    w.LoginAndUpload();
    presenter.finish();
    EXPECT_TRUE(fake->records().isEmpty());
    EXPECT_TRUE(w.fraMain()->isVisibleTo(&w));
}

// "Done!" only when a cart was opened; otherwise the user is told.
TEST_F(OrderWindow, NoCartMeansNoDone) {
    addPhoto(QStringLiteral("a.jpg"));
    struct Case {
        QStringList faults, extra;
        QString text;
    } const cases[] = {
        {{QStringLiteral("UploadFile=notxml")},
         {},
         QStringLiteral("None of the photos could be sent to Prints. Try again later.")},
        {{},
         {QStringLiteral("--cart-url"), QStringLiteral("javascript:alert(1)")},
         QStringLiteral("Unable to open your cart at Prints. Try again later.")},
        {{QStringLiteral("AddImagesToCart=status")},
         {},
         QStringLiteral("Unable to open your cart at Prints. Try again later.")},
    };
    for (const Case& c : cases) {
        auto& w = open(c.faults, c.extra);
        typeLogin(w, kPrintEmail, kPrintPassword);
        ScriptedPresenter presenter;
        presenter.expectMessageBox({c.text, 64, QStringLiteral("Zembra")}, platform::ui::MsgBoxResult::OK);
        w.LoginAndUpload();
        presenter.finish();
        // The list is not cleared between cases, so it has to stay empty through all three.
        EXPECT_TRUE(opened.isEmpty()) << c.text.toStdString();
        // The session is closed even though the order failed.
        EXPECT_EQ(printRecords(*fake, QStringLiteral("EndSession")).size(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Only Yes stops the order; No, Esc and the window manager's close go on,
// also right after a Yes has been the box's last answer.
TEST_F(OrderWindow, CancelQuestionStopsTheOrderOnlyOnYes) {
    for (int i = 0; i < 4; ++i) {
        addPhoto(QStringLiteral("p%1.jpg").arg(i));
    }
    const struct {
        const char* how;
        bool stops;
        std::function<void(frmMsgBox*)> answer;
    } answers[] = {
        {"Yes", true, [](frmMsgBox* b) { clickButton(b->cmdYes()); }},
        {"Esc", false, [](frmMsgBox* b) { QTest::keyClick(b, Qt::Key_Escape); }},
        {"Yes", true, [](frmMsgBox* b) { clickButton(b->cmdYes()); }},
        {"window manager close", false, [](frmMsgBox* b) { b->windowHandle()->close(); }},
        {"No", false, [](frmMsgBox* b) { clickButton(b->cmdNo()); }},
    };
    for (const auto& a : answers) {
        SCOPED_TRACE(a.how);
        opened.clear();
        auto& w = open();
        typeLogin(w, kPrintEmail, kPrintPassword);
        bool asked = false;
        QObject::connect(w.objLifePics(), &connectors::clsLifePics::UploadFileCount, &w, [&](std::int16_t n) {
            if (n == 2 && !asked) {
                asked = true;
                QMetaObject::invokeMethod(
                    w.btnCancel(), [&w] { clickButton(w.btnCancel()); }, Qt::QueuedConnection);
            }
        });
        ScriptedPresenter presenter;
        presenter.expectWindow({QStringLiteral("frmMsgBox")},
                               [&a](QWidget* box) { a.answer(static_cast<frmMsgBox*>(box)); });
        if (!a.stops) {
            presenter.expectWindow({QStringLiteral("frmMsgAutoClose")}, ScriptedPresenter::close());
        }
        w.LoginAndUpload();
        presenter.finish();
        // Confirmed while the second photo's count is shown: no third photo is sent.
        EXPECT_EQ(printRecords(*fake, QStringLiteral("UploadFile")).size(), a.stops ? 2 : 4);
        EXPECT_EQ(opened.size(), a.stops ? 0 : 1);
        EXPECT_EQ(printRecords(*fake, QStringLiteral("EndSession")).size(), 1);
        EXPECT_EQ(frmMsgBox::ReturnCode(), a.stops ? 0 : std::string_view(a.how) == "No" ? 1 : 2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(OrderWindow, CloseShowsTheChooserAgainAndLinksOpenTheServicesPages) {
    auto& w = open();
    QTest::mouseClick(w.lblCreateAccount(), Qt::LeftButton);
    QTest::mouseClick(w.lblForgotPassword(), Qt::LeftButton);
    // Both addresses start with the WebSite setting, and 456 is the PartnerSourceID from the same
    // settings.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("https://prints.test/Order-Prints.asp?psrc=456"),
                                   QStringLiteral("https://prints.test/Help/passwordfinder.aspx")}));
    // Leaving without an order brings the chooser back through its first hook and unloads this
    // window.
    w.reject(); // Esc or the window manager's close
    EXPECT_EQ(chooserShown, 1);
    EXPECT_FALSE(connectors::frmLifePics::IsLoaded());
}

} // namespace
