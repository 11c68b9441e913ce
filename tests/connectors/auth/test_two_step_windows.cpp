// Tests of the two-step authorization windows: texts, buttons, answers and dragging.

#include "connectors/ConnectorsFixture.h"
#include "connectors/auth/AuthorizeCaller.h"
#include "connectors/auth/BrowserHandOff.h"
#include "connectors/auth/frmAuthorize.h"
#include "connectors/auth/frmCompleteAuthorization.h"
#include "foundation/windows/ModalGuard.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WorkArea.h"

#include <QApplication>
#include <QSignalSpy>

using connectors::frmAuthorize;
using connectors::frmCompleteAuthorization;
using connectors::TwoStepWindow;

namespace {

// A connector as far as the windows see it: only OK.
struct RecordingCaller final : connectors::AuthorizeCaller {
    // Keeps each write besides the last value, as ok alone cannot tell one answer from two: true
    // then false leaves the same ok as a single false.
    void OK(bool value) override {
        ok = value;
        writes.push_back(value);
    }
    [[nodiscard]] bool OK() const override { return ok; }
    bool ok = false;
    std::vector<bool> writes;
};

// Does without the fake services and program folder of ConnectorsTest, since these windows are run
// with no more than a Caller. TearDown resets ProgramState last, so that anything the unloads or
// the late deletions write to it is wiped too.
class TwoStepWindowsTest : public ::testing::Test {
protected:
    void SetUp() override { ProgramState = ProgramStateRecord{}; }
    void TearDown() override {
        platform::ui::setModalPresenter({});
        platform::ui::setWorkAreaProvider({});
        frmAuthorize::Unload();
        frmCompleteAuthorization::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProgramState = ProgramStateRecord{};
    }

    // Shows the window as the connectors do and answers it; the caller's OK
    // starts from the value given, so a write is always visible.
    template <typename Window> RecordingCaller showAndAnswer(Answer answer, bool okBefore) {
        RecordingCaller caller;
        caller.ok = okBefore;
        Window& window = Window::Get();
        window.Caller = &caller;
        // The answer is captured by value because the presenter stays installed after this call
        // returns, until the next call replaces it or TearDown removes it.
        platform::ui::setModalPresenter(
            [answer](QWidget* w) { answerWindow(qobject_cast<TwoStepWindow*>(w), answer); });
        modMain::ShowModal(&window);
        // Unloads while caller is still alive, as the window holds a pointer to this local. An
        // answer given by the unload would also show up in writes this way.
        Window::Unload();
        return caller;
    }
};

QStringList texts(const TwoStepWindow& w) {
    QStringList out;
    for (const QLabel* l : w.bodyTexts()) {
        out.append(l->objectName() + QLatin1Char('=') + l->text());
    }
    return out;
}

TEST_F(TwoStepWindowsTest, WindowsCarryTheirTextsAndButtons) {
    const frmAuthorize& a = frmAuthorize::Get();
    EXPECT_EQ(a.objectName(), QStringLiteral("frmAuthorize"));
    EXPECT_EQ(a.windowTitle(), QStringLiteral("Zembra"));
    EXPECT_EQ(a.Label2()->text(), QStringLiteral("Authorize"));
    EXPECT_EQ(a.Label2()->parentWidget(), a.fraDropbox());
    EXPECT_EQ(
        texts(a),
        (QStringList{
            QStringLiteral(
                "lblHCMsg1=This service requires that you authorize Zembra to communicate with it."),
            QStringLiteral("lblHCMsg2=Authorizing is a simple one time process which takes place in your web "
                           "browser. When you are finished, return to this window to complete the process."),
            QStringLiteral(
                "lblHCMsg3=Note that you must be connected to the Internet in order to perform the "
                "authorization.")}));
    EXPECT_EQ(DialogButtonCaption(a.cmdAuthorize()), QStringLiteral("Authorize"));
    EXPECT_EQ(DialogButtonCaption(a.cmdCancel()), QStringLiteral("Cancel"));

    const frmCompleteAuthorization& c = frmCompleteAuthorization::Get();
    EXPECT_EQ(c.windowTitle(), QStringLiteral("Zembra"));
    EXPECT_EQ(c.Label2()->text(), QStringLiteral("Authorize"));
    EXPECT_EQ(
        texts(c),
        (QStringList{
            QStringLiteral("lblHCMsg1=Once you have authorized Zembra via the service's website, return "
                           "to this window and click the 'Complete Authorization' button below to "
                           "complete the authorization procedure."),
            QStringLiteral("lblHCMsg3=Note: You can revoke this authorization at any time from your "
                           "account page on the service's website.")}));
    EXPECT_EQ(DialogButtonCaption(c.cmdCompleteAuthorization()), QStringLiteral("Complete Authorization"));
    EXPECT_EQ(DialogButtonCaption(c.cmdCancel()), QStringLiteral("Cancel"));

    // Every text fits inside the window above the buttons.
    for (const TwoStepWindow* w :
         {static_cast<const TwoStepWindow*>(&a), static_cast<const TwoStepWindow*>(&c)}) {
        for (const QLabel* l : w->bodyTexts()) {
            // QRect::bottom() is y + height - 1: a label at y 100 that is 50 high ends at 149, and
            // the button may start there at the earliest.
            EXPECT_LE(l->geometry().bottom(), w->cmdMain()->y()) << l->objectName().toStdString();
            EXPECT_GE(l->height(), l->heightForWidth(l->width())) << l->objectName().toStdString();
        }
        EXPECT_LE(w->cmdCancel()->geometry().right(), w->width());
        EXPECT_LT(w->cmdMain()->geometry().right(), w->cmdCancel()->x());
    }
}

TEST_F(TwoStepWindowsTest, OnlyTheMainButtonAnswersTrue) {
    const std::pair<Answer, bool> cases[] = {
        {Answer::Main, true},   {Answer::Cancel, false},    {Answer::Escape, false},
        {Answer::AltF4, false}, {Answer::CloseMenu, false},
    };
    for (const auto& [answer, expected] : cases) {
        const RecordingCaller a = showAndAnswer<frmAuthorize>(answer, !expected);
        EXPECT_EQ(a.ok, expected) << int(answer);
        EXPECT_EQ(a.writes, std::vector<bool>{expected}) << "one answer, not overwritten by the unload";
        const RecordingCaller c = showAndAnswer<frmCompleteAuthorization>(answer, !expected);
        EXPECT_EQ(c.ok, expected) << int(answer);
        EXPECT_EQ(c.writes, std::vector<bool>{expected});
        // A window still loaded here could be handed out again by Get in the next case, with its
        // old answer in it.
        EXPECT_FALSE(frmAuthorize::IsLoaded());
        EXPECT_FALSE(frmCompleteAuthorization::IsLoaded());
        EXPECT_FALSE(ProgramState.blnModalOpen);
    }
}

TEST_F(TwoStepWindowsTest, EachAuthorizationGetsAFreshWindow) {
    frmAuthorize* first = &frmAuthorize::Get();
    (void)showAndAnswer<frmAuthorize>(Answer::Cancel, true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const RecordingCaller second = showAndAnswer<frmAuthorize>(Answer::Main, false);
    EXPECT_TRUE(second.ok) << "a window that answered Cancel before does not keep its answer";
    (void)first;
}

TEST_F(TwoStepWindowsTest, TitleFrameAndLabelDragTheWindowTheTextsDoNot) {
    frmAuthorize& w = frmAuthorize::Get();
    w.show();
    QSignalSpy drags(&w, &TwoStepWindow::dragStarted);
    QTest::mousePress(w.Label2(), Qt::LeftButton);
    // Label2 lies inside fraDropbox, so a press that the label handled and then passed on to the
    // frame as well would count as 2.
    EXPECT_EQ(drags.count(), 1);
    QTest::mousePress(w.fraDropbox(), Qt::LeftButton, {}, QPoint(w.fraDropbox()->width() - 2, 2));
    QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(w.width() / 2, w.height() - 3));
    EXPECT_EQ(drags.count(), 3) << "the frame (where the label does not cover it) and the form";
    for (QLabel* text : w.bodyTexts()) {
        QTest::mousePress(text, Qt::LeftButton);
    }
    // Qt hands an ignored mouse press on to the parent widget, so a count still at 3 also shows
    // that no text let its press through to something that drags.
    EXPECT_EQ(drags.count(), 3) << "the body texts do not drag";
}

// The window's icon is the one the program's start gives the application
// (the start routine's cases check it on this window).
TEST_F(TwoStepWindowsTest, LoadingCentresAndGivesBackTheArrow) {
    platform::ui::setWorkAreaProvider([] { return std::optional<QRect>(QRect(0, 0, 1024, 768)); });
    const frmCompleteAuthorization& c = frmCompleteAuthorization::Get();
    const int width = platform::ui::WidthTwips(&c);
    const int height = platform::ui::HeightTwips(&c);
    EXPECT_EQ(c.x(), platform::ui::TwipsToPixelsX((15360 - width) / 2));
    EXPECT_EQ(c.y(), platform::ui::TwipsToPixelsY((11820 - height) / 2 - 300));

    const frmAuthorize& a = frmAuthorize::Get();
    EXPECT_EQ(a.x(), platform::ui::TwipsToPixelsX((15360 - platform::ui::WidthTwips(&a)) / 2));
    platform::ui::setMousePointer(platform::ui::MousePointer::Hourglass);
    (void)showAndAnswer<frmAuthorize>(Answer::Cancel, false);
    EXPECT_EQ(platform::ui::mousePointer(), platform::ui::MousePointer::Arrow)
        << "the window gives back the arrow";
    platform::ui::setMousePointer(platform::ui::MousePointer::Default);
}

TEST(BrowserHandOff, OnlyWebAddressesReachTheBrowser) {
    std::vector<QString> opened;
    // Only this recorder returns 42, so that value shows an address was handed on, while 0 is
    // OpenInBrowser's own refusal.
    platform::shell::setShellRecorder([&](const QString&, const QString& target, const QStringList&) {
        opened.push_back(target);
        return 42;
    });
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/x",
                                "example.com", "", "http://", "-xdg-open https://x", "/tmp"}) {
        EXPECT_EQ(connectors::OpenInBrowser(QString::fromLatin1(refused)), 0) << refused;
    }
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(connectors::OpenInBrowser(
                  QStringLiteral("https://www.dropbox.com/1/oauth/authorize?oauth_token=a%20b")),
              42);
    EXPECT_EQ(connectors::OpenInBrowser(QStringLiteral("HTTP://127.0.0.1:8080/services/auth/?frob=1")), 42);
    EXPECT_EQ(opened.size(), 2u);
    // The recorder refers to the local list of opened addresses, so it must be removed before the
    // test returns.
    platform::shell::setShellRecorder({});
}

} // namespace
