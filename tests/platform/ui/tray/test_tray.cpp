// Tests of the tray icon and pop-up menu layer: clicks, double clicks and menu items.

#include "FakeStatusNotifierWatcher.h"
#include "platform/core/RuntimeError.h"
#include "platform/ui/ModalShow.h"
#include "platform/ui/ctDropMenu.h"
#include "platform/ui/ctImage.h"
#include "platform/ui/ctTray.h"
#include "support/PrivateSessionBus.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPresenter.h"
#include "support/VirtualDesktop.h"

#include <QDBusMessage>
#include <QDialog>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace platform::ui;

namespace {

// The events a tray raised, in order ("click 1", "dblclick 2").
class TrayLog {
public:
    // The lambdas hold this log's address, so the log must stay where it is for as long as the
    // tray can raise events. The tests declare it after the tray and use both in the same scope.
    explicit TrayLog(ctTray& tray) {
        QObject::connect(&tray, &ctTray::IconClick,
                         [this](std::int16_t b) { events.append(QStringLiteral("click %1").arg(b)); });
        QObject::connect(&tray, &ctTray::IconDblClick,
                         [this](std::int16_t b) { events.append(QStringLiteral("dblclick %1").arg(b)); });
    }
    // Waits (in the event loop) until this many events have come.
    bool waitFor(qsizetype count) {
        // Returns as soon as the count is reached, so an extra event that comes later goes unseen.
        // Tests compare the whole list afterwards to catch those already there.
        return QTest::qWaitFor([&] { return events.size() >= count; }, 5000);
    }
    QStringList events;
};

class IntervalScope {
public:
    // The interval is one setting for the whole application, so the old value is kept here and put
    // back by the destructor, also when an ASSERT leaves the test early.
    explicit IntervalScope(int ms) : old_(QGuiApplication::styleHints()->mouseDoubleClickInterval()) {
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(ms);
    }
    ~IntervalScope() { QGuiApplication::styleHints()->setMouseDoubleClickInterval(old_); }

private:
    int old_;
};

} // namespace

TEST(ctTray, ActivationsBecomeClicksAndDoubleClicks) {
    using R = QSystemTrayIcon::ActivationReason;
    struct Case {
        const char* name;
        std::vector<R> activations;
        QStringList events;
    };
    // Buttons are numbered 1 for left, 2 for right and 4 for middle. A double click uses up both
    // its presses, so a third press starts again with a plain click. Presses of different buttons
    // never pair. A DoubleClick reported by Qt counts as the second press, not as a further one.
    const Case cases[] = {
        {"left", {R::Trigger}, {QStringLiteral("click 1")}},
        {"right", {R::Context}, {QStringLiteral("click 2")}},
        {"middle", {R::MiddleClick}, {QStringLiteral("click 4")}},
        // A StatusNotifierItem host reports two activations for a double click.
        {"two left", {R::Trigger, R::Trigger}, {QStringLiteral("click 1"), QStringLiteral("dblclick 1")}},
        {"two right", {R::Context, R::Context}, {QStringLiteral("click 2"), QStringLiteral("dblclick 2")}},
        {"three left",
         {R::Trigger, R::Trigger, R::Trigger},
         {QStringLiteral("click 1"), QStringLiteral("dblclick 1"), QStringLiteral("click 1")}},
        {"left then right", {R::Trigger, R::Context}, {QStringLiteral("click 1"), QStringLiteral("click 2")}},
        // Qt's XEmbed icon reports the second press of a left double click itself.
        {"qt double click",
         {R::Trigger, R::DoubleClick, R::Trigger},
         {QStringLiteral("click 1"), QStringLiteral("dblclick 1"), QStringLiteral("click 1")}},
    };
    // A full minute, so that a slow machine cannot pull the two presses of a pair apart.
    IntervalScope interval(60000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tray for each row, so the last press of one row cannot pair with the first of the
        // next.
        ctTray tray;
        TrayLog log(tray);
        for (R r : c.activations) {
            // Emitting Qt's own signal takes the place of a real click, so no tray has to be
            // running.
            Q_EMIT tray.systemTrayIcon()->activated(r);
        }
        EXPECT_TRUE(log.events.isEmpty()); // raised from the loop, not from inside the delivery
        ASSERT_TRUE(log.waitFor(c.events.size()));
        EXPECT_EQ(log.events, c.events);
    }
}

TEST(ctTray, PressesFurtherApartThanTheIntervalAreTwoClicks) {
    // With an interval of zero even two presses in a row are too far apart, which saves the test
    // from sleeping.
    IntervalScope interval(0);
    ctTray tray;
    TrayLog log(tray);
    tray.buttonPressed(1);
    tray.buttonPressed(1);
    ASSERT_TRUE(log.waitFor(2));
    EXPECT_EQ(log.events, (QStringList{QStringLiteral("click 1"), QStringLiteral("click 1")}));
}

TEST(ctTray, ClicksArriveWhileAModalWindowRuns) {
    IntervalScope interval(60000);
    ctTray tray;
    TrayLog log(tray);
    QDialog dialog;
    ScriptedPresenter script;
    // The callback runs inside the dialog's modal loop. Waiting for both events before accept()
    // proves that this loop delivers them, not the one that runs after the dialog.
    script.expectWindow({{}, QStringLiteral("QDialog")}, [&](QWidget* w) {
        Q_EMIT tray.systemTrayIcon()->activated(QSystemTrayIcon::Trigger);
        Q_EMIT tray.systemTrayIcon()->activated(QSystemTrayIcon::Trigger);
        EXPECT_TRUE(log.waitFor(2));
        static_cast<QDialog*>(w)->accept();
    });
    ShowModal(&dialog);
    EXPECT_EQ(log.events, (QStringList{QStringLiteral("click 1"), QStringLiteral("dblclick 1")}));
}

TEST(ctDropMenu, ItemsFromOneWithPicturesAndItemClickAfterClosing) {
    ctImage pictures;
    for (int i = 1; i <= 10; ++i) {
        QPixmap p(16, 16);
        // Hues from 30 to 300, so each of the ten pictures has its own colour within the valid
        // range.
        p.fill(QColor::fromHsv(i * 30, 200, 200));
        pictures.Add(p);
    }
    ctDropMenu menu;
    // Only the address is handed over. The pictures are declared before the menu and so are
    // destroyed after it.
    menu.setPictures(&pictures);
    menu.SetFont(QStringLiteral("Calibri"), 10);
    // The menu swaps Calibri for Carlito, so the family read back differs from the one set.
    EXPECT_EQ(menu.font().family(), QStringLiteral("Carlito"));
    // AddItem returns the item's number, counted from one, while actions() below counts from zero:
    // item 2 is at(1).
    EXPECT_EQ(menu.AddItem(QStringLiteral(" Show"), 1), 1);
    EXPECT_EQ(menu.AddItem(QStringLiteral(" How It Works"), 10), 2);
    EXPECT_EQ(menu.AddItem(QStringLiteral(" Exit Zembra"), 6), 3);
    // There are only ten pictures. Number 11 still adds the item, but without an icon, and raises
    // no error.
    EXPECT_EQ(menu.AddItem(QStringLiteral("No picture"), 11), 4);
    EXPECT_FALSE(menu.actions().at(1)->icon().isNull());
    EXPECT_TRUE(menu.actions().at(3)->icon().isNull());
    EXPECT_EQ(menu.ItemCaption(3), QStringLiteral(" Exit Zembra"));
    try {
        (void)menu.ItemCaption(5);
        // Item 5 is one past the last, so the call must raise error 9 and never get here.
        ADD_FAILURE() << "no error";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.number(), 9);
    }

    QList<int> clicks;
    // Starts as true, so a false at the end can only come from the handler: the menu was closed
    // before ItemClick was raised.
    bool visibleAtClick = true;
    QObject::connect(&menu, &ctDropMenu::ItemClick, [&](int index) {
        clicks.append(index);
        visibleAtClick = menu.isVisible();
    });
    {
        ScriptedPresenter script;
        script.expectWindow({{}, QStringLiteral("QMenu")}, ScriptedPresenter::chooseMenuItem(2))
            .expectWindow({{}, QStringLiteral("QMenu")}, ScriptedPresenter::close());
        // PopUp returns the number of the chosen item, or 0 when the menu is closed without a
        // choice. The second case raises no ItemClick, so the list of clicks holds the 2 alone.
        EXPECT_EQ(menu.PopUp(QPoint(10, 10)), 2);
        EXPECT_EQ(menu.PopUp(QPoint(10, 10)), 0);
    }
    EXPECT_EQ(clicks, QList<int>{2});
    EXPECT_FALSE(visibleAtClick);

    menu.Clear();
    EXPECT_EQ(menu.ItemCount(), 0);
    // Numbering starts again at one after Clear.
    EXPECT_EQ(menu.AddItem(QStringLiteral(" Show"), 1), 1);
}

// The real XEmbed tray: Xvfb with trayer, the icon shown by a probe program
// and clicked with xdotool, also while the probe runs a modal window.
class DesktopTray : public ::testing::Test {
protected:
    // Starts Xvfb and, for the XEmbed tray, trayer; then the probe, whose
    // icon's window (0 on a StatusNotifierItem tray) lands in window_.
    void startDesktop(bool withTrayer) {
        QStringList tools{QStringLiteral("Xvfb")};
        if (withTrayer) {
            tools << QStringLiteral("trayer")
                  << QStringLiteral("xdotool"); // a StatusNotifierItem tray needs only a display
        }
        const QString missing = VirtualDesktop::missingTool(tools);
        if (!missing.isEmpty()) {
            // Like the ASSERTs, this returns from startDesktop only. Each SetUp has to ask
            // IsSkipped() and HasFatalFailure() before it goes on.
            GTEST_SKIP() << missing.toStdString() << " is not installed";
        }
        ASSERT_TRUE(desktop_.start(QSize(640, 480)));
        env_ = desktop_.environment();
        if (withTrayer) {
            // No StatusNotifierItem host on any bus: Qt uses the XEmbed tray.
            env_.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        } else {
            // The order matters: the bus has to run before its address is read and before the
            // watcher registers on it, and the watcher must be there before the probe looks for a
            // tray. The probe gets the same address, so both ends meet on one bus.
            ASSERT_TRUE(bus_.start()) << "no private session bus";
            env_.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                        QString::fromUtf8(qgetenv("DBUS_SESSION_BUS_ADDRESS")));
            ASSERT_TRUE(watcher_.start());
        }
        if (withTrayer) {
            // The tray is started before the probe, so it is already there when the icon is shown.
            ASSERT_TRUE(desktop_.startTray(120, 32, false)) << desktop_.trayReport();
        }
        startProbe();
    }

    void startProbe() {
        probe_.setProcessEnvironment(env_);
        // Errors go straight to the test's own output, which leaves standard output to the lines
        // the tests read.
        probe_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        probe_.start(QStringLiteral(TRAY_PROBE), {});
        ASSERT_TRUE(probe_.waitForStarted());
        QString line;
        ASSERT_TRUE(waitLine(probe_, line));
        ASSERT_TRUE(line.startsWith(QStringLiteral("window "))) << line.toStdString();
        // Skips the seven characters of "window ", so "window 0" leaves "0".
        window_ = line.mid(7).trimmed();
    }

    // GoogleTest calls this even if SetUp skipped or failed, hence the check that the probe ever
    // started. The probe gets five seconds to quit by itself and is killed after that. The desktop
    // stops last because the probe is its client.
    void TearDown() override {
        if (probe_.state() != QProcess::NotRunning) {
            probe_.write("quit\n");
            if (!probe_.waitForFinished(5000)) {
                probe_.kill();
                probe_.waitForFinished();
            }
        }
        desktop_.stop();
    }

    // Waits for the next line in the event loop, which also answers the
    // probe's calls to the watcher meanwhile.
    static bool waitLine(QProcess& p, QString& line) {
        // Waits for a complete line, so half a line is never returned. After 15 seconds it gives
        // up and leaves the caller's string untouched.
        if (!QTest::qWaitFor([&] { return p.canReadLine(); }, 15000)) {
            return false;
        }
        line = QString::fromUtf8(p.readLine()).trimmed();
        return true;
    }

    // Clicks the icon with xdotool: the button, how often, ms between.
    void click(int button, int repeat = 1) {
        // Moves to a point 8 pixels into the icon's window and clicks there. Buttons follow X
        // numbering, where 3 is the right one, which the tray reports as 2. The pause between
        // repeats is fixed at 40 ms.
        EXPECT_TRUE(
            desktop_.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window_,
                              QStringLiteral("8"), QStringLiteral("8"), QStringLiteral("click"),
                              QStringLiteral("--repeat"), QString::number(repeat), QStringLiteral("--delay"),
                              QStringLiteral("40"), QString::number(button)}));
    }

    QStringList lines(int count) {
        QStringList out;
        QString line;
        // The count is tested first, so no time is lost waiting for a line nobody asked for. On a
        // timeout the shorter list is returned, and the caller's comparison shows what did arrive.
        while (out.size() < count && waitLine(probe_, line)) {
            out.append(line);
        }
        return out;
    }

    // Members are destroyed in reverse order, so the probe goes before the desktop, the watcher
    // and the bus it depends on.
    PrivateSessionBus bus_;
    FakeStatusNotifierWatcher watcher_;
    VirtualDesktop desktop_;
    QProcess probe_;
    QProcessEnvironment env_;
    QString window_;
};

class XEmbedTray : public DesktopTray {
protected:
    void SetUp() override {
        startDesktop(true);
        // A skip or a fatal failure in startDesktop does not leave this function, and window_
        // would still be empty then.
        if (!IsSkipped() && !HasFatalFailure()) {
            ASSERT_NE(window_, QStringLiteral("0")) << "the icon's window was not found";
        }
    }
};

TEST_F(XEmbedTray, ClicksAndDoubleClicksOfEachButton) {
    // Each step uses the other button than the one before, so the first press of a step cannot
    // pair with the last press of the previous one.
    click(1);
    EXPECT_EQ(lines(1), QStringList{QStringLiteral("click 1")});
    click(3);
    EXPECT_EQ(lines(1), QStringList{QStringLiteral("click 2")});
    click(1, 2);
    EXPECT_EQ(lines(2), (QStringList{QStringLiteral("click 1"), QStringLiteral("dblclick 1")}));
    click(3, 2);
    EXPECT_EQ(lines(2), (QStringList{QStringLiteral("click 2"), QStringLiteral("dblclick 2")}));
}

TEST_F(XEmbedTray, ClicksArriveWhileAModalWindowRuns) {
    probe_.write("modal\n");
    // Waiting for the probe's answer makes sure that the modal window is up before the clicks are
    // sent.
    EXPECT_EQ(lines(1), QStringList{QStringLiteral("modal-open")});
    click(3);
    EXPECT_EQ(lines(1), QStringList{QStringLiteral("click 2")});
    click(1, 2);
    EXPECT_EQ(lines(2), (QStringList{QStringLiteral("click 1"), QStringLiteral("dblclick 1")}));
    probe_.write("close\n");
    EXPECT_EQ(lines(1), QStringList{QStringLiteral("modal-closed")});
    // The last press completed a double click, so this one counts as a new click even if it
    // follows quickly.
    click(1);
    EXPECT_EQ(lines(1), QStringList{QStringLiteral("click 1")});
}

// A StatusNotifierItem tray: the probe's icon registers with the watcher on
// a private bus, and the test activates it as a tray host would.
class StatusNotifierTray : public DesktopTray {
protected:
    void SetUp() override {
        startDesktop(false);
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        EXPECT_EQ(window_, QStringLiteral("0")); // no X window of its own
        // The probe may report its window before its icon has registered. The registration is a
        // call to the watcher in this process, so the event loop must run for it to arrive.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher_.items().isEmpty(); }, 10000));
        // The registered name serves below as the address the method calls are sent to.
        item_ = watcher_.items().front();
    }

    // Calls the host's method on the item (Activate, ContextMenu, SecondaryActivate)
    // without waiting for its answer, as a host does.
    void call(const char* method) {
        QDBusMessage m = QDBusMessage::createMethodCall(item_, QStringLiteral("/StatusNotifierItem"),
                                                        QStringLiteral("org.kde.StatusNotifierItem"),
                                                        QString::fromLatin1(method));
        // The two numbers are the screen position that these methods take, x and y.
        m.setArguments({10, 10});
        ASSERT_TRUE(QDBusConnection::sessionBus().send(m));
    }

    QString item_;
};

TEST_F(StatusNotifierTray, ActivationsBecomeClicksAndTwoMakeADoubleClick) {
    call("Activate");
    call("Activate");
    EXPECT_EQ(lines(2), (QStringList{QStringLiteral("click 1"), QStringLiteral("dblclick 1")}));
    // ContextMenu arrives as the right button, 2, and SecondaryActivate as the middle one, 4. The
    // middle click also keeps this right click from pairing with the two sent after the modal
    // window opens.
    call("ContextMenu");
    EXPECT_EQ(lines(1), QStringList{QStringLiteral("click 2")});
    call("SecondaryActivate");
    EXPECT_EQ(lines(1), QStringList{QStringLiteral("click 4")});
    probe_.write("modal\n");
    EXPECT_EQ(lines(1), QStringList{QStringLiteral("modal-open")});
    call("ContextMenu");
    call("ContextMenu");
    // The modal window is still open when the test ends; TearDown asks the probe to quit and kills
    // it if it does not.
    EXPECT_EQ(lines(2), (QStringList{QStringLiteral("click 2"), QStringLiteral("dblclick 2")}));
}
