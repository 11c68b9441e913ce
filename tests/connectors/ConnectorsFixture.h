#pragma once

#include "button/qvButton.h"
#include "connectors/auth/TwoStepWindow.h"
#include "fakes/FakeConnectors.h"
#include "foundation/ProgramState.h"
#include "foundation/modMessages.h"
#include "foundation/windows/frmSck.h"
#include "platform/shell/ShellOpen.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalShow.h"
#include "platform/ui/MousePointer.h"
#include "platform/ui/ProgramEnd.h"
#include "support/ClickButton.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPresenter.h"
#include "support/TempProgramFolder.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QTest>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// How the user answers a two-step window.
enum class Answer {
    Main,      // the main button
    Browse,    // authorizes in the browser at the address opened last, then the main button
    Cancel,    // the Cancel button
    Escape,    // the Esc key
    AltF4,     // Alt+F4
    CloseMenu, // closed by the window manager
};

inline void answerWindow(connectors::TwoStepWindow* window, Answer answer) {
    switch (answer) {
    case Answer::Main:
    case Answer::Browse:
        clickButton(window->cmdMain());
        break;
    case Answer::Cancel:
        clickButton(window->cmdCancel());
        break;
    case Answer::Escape:
        QTest::keyClick(window, Qt::Key_Escape);
        break;
    case Answer::AltF4:
        QTest::keyRelease(window, Qt::Key_F4, Qt::AltModifier);
        break;
    case Answer::CloseMenu:
        window->close();
        break;
    }
}

// A fresh program folder with the fakes' addresses and credentials in
// Services.ini, the program online, a browser that records the addresses it
// is given, and the windows and message boxes answered by the shared
// scripted presenter: expect() names the two-step windows with their
// answers and the numbered messages that follow them, in order. A window or
// box the script does not expect fails the test and is closed, so nothing
// hangs.
class ConnectorsTest : public ::testing::Test {
protected:
    static inline const QString ConsumerKey = QStringLiteral("k3y0f4pp1234567");
    static inline const QString ConsumerSecret = QStringLiteral("s3cr3t0f4pp1234");
    static inline const QString ApiKey = QStringLiteral("0123456789abcdef0123456789abcdef");
    static inline const QString SharedSecret = QStringLiteral("fedcba9876543210");

    ConnectorsTest() : fake({ConsumerKey, ConsumerSecret, ApiKey, SharedSecret}) {}

    void SetUp() override {
        ASSERT_TRUE(fake.started());
        ProgramState = ProgramStateRecord{};
        tmp.installShippedFiles();
        ProgramState.strSettingsFile = tmp.programFolder() + QStringLiteral("Data/Settings.xml");
        ProgramState.blnInternetOK = true;
        const QString ini =
            QStringLiteral("[Dropbox]\nApiBase=%1\nWwwBase=%1\nConsumerKey=%2\nConsumerSecret=%3\n"
                           "[Flickr]\nApiBase=%1\nWwwBase=%1\nApiKey=%4\nSharedSecret=%5\n")
                .arg(fake.base(), ConsumerKey, ConsumerSecret, ApiKey, SharedSecret);
        tmp.writeFile(QStringLiteral("data/Korvanti/Zembra/Data/Services.ini"), ini.toUtf8());

        platform::ui::setEndHandler([this](int code) { endCodes.push_back(code); });
        platform::shell::setShellRecorder(
            [this](const QString& verb, const QString& target, const QStringList&) {
                EXPECT_EQ(verb, QStringLiteral("open"));
                opened.push_back(target);
                return shellAnswer;
            });
        expect({});
    }

    void TearDown() override {
        presenter.reset();
        platform::ui::setEndHandler({});
        platform::shell::setShellRecorder({});
        platform::ui::setMousePointer(platform::ui::MousePointer::Default);
        frmSck::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProgramState = ProgramStateRecord{};
    }

    // The windows the next steps show, each with the user's answer, then the
    // numbered messages (error icon, title "Zembra") shown after them.
    void expect(const std::deque<std::pair<QString, Answer>>& windows,
                const QList<std::int16_t>& messages = {}) {
        presenter.reset();
        presenter = std::make_unique<ScriptedPresenter>();
        shown.clear();
        modalFlagWhileShown.clear();
        for (const auto& [name, answer] : windows) {
            presenter->expectWindow({name, QStringLiteral("connectors::TwoStepWindow")},
                                    [this, answer = answer](QWidget* w) { present(w, answer); });
        }
        for (const std::int16_t number : messages) {
            presenter->expectMessageBox({modMessages::MessageText(number),
                                         platform::ui::MsgBoxStyle::Critical, QStringLiteral("Zembra")},
                                        platform::ui::MsgBoxResult::OK);
        }
    }

    // Everything expected came, and nothing else.
    void expectScriptDone() {
        EXPECT_TRUE(presenter->done()) << presenter->seen().join(QStringLiteral(" | ")).toStdString();
        presenter->finish();
    }

    void present(QWidget* w, Answer answer) {
        shown.push_back(w->objectName());
        modalFlagWhileShown.push_back(ProgramState.blnModalOpen);
        if (answer == Answer::Browse) {
            EXPECT_FALSE(opened.empty()) << "the browser was not opened";
            if (!opened.empty()) {
                EXPECT_EQ(fake.browse(opened.back()), 200) << "the service's page";
            }
        }
        answerWindow(qobject_cast<connectors::TwoStepWindow*>(w), answer);
    }

    // The busy window as the shell shows it before a link.
    static void showBusyWindow() {
        frmSck& busy = frmSck::Get();
        busy.SetMessage(QStringLiteral("Busy"));
        platform::ui::ShowModeless(&busy);
    }

    [[nodiscard]] QByteArray settingsBytes() const {
        QFile f(ProgramState.strSettingsFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The routes of the requests the program sent (the browser's aside), in order.
    [[nodiscard]] QStringList routes() const {
        QStringList out;
        for (const QJsonObject& r : fake.records()) {
            const QString route = r.value(QStringLiteral("route")).toString();
            if (route == u"/1/oauth/authorize" || route == u"/services/auth/") {
                continue;
            }
            const QString method = r.value(QStringLiteral("flickr_method")).toString();
            out.append(method.isEmpty() ? r.value(QStringLiteral("route")).toString() : method);
        }
        return out;
    }

    TempProgramFolder tmp;
    FakeConnectors fake;
    std::unique_ptr<ScriptedPresenter> presenter;
    std::vector<QString> shown;
    std::vector<bool> modalFlagWhileShown;
    std::vector<QString> opened;
    int shellAnswer = 42;
    std::vector<int> endCodes;
};
