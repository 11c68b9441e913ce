// The whole program on a real display server: zembra runs on Xvfb with
// trayer as its notification area, a session bus of the test's own and its
// probe pointed at a local fake, and is driven from outside with xdotool as a
// user would drive it: the tray icon, its menu, the double click, the
// call-out over a modal window, and the exit with its question.
#include "fakes/FakeConnectors.h"
#include "fakes/FakeServices.h"
#include "platform/com/LocalServer.h"
#include "support/PrivateSessionBus.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualDesktop.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <signal.h>

namespace {

// The windows' sizes in pixels, from their twips at 15 a pixel: the way to
// tell them apart from outside, as they all carry the program's title.
const QSize MainWindowSize(9375 / 15, 6930 / 15);
const QSize SettingsSize(7800 / 15, 5100 / 15);
const QSize CallOutSize(4170 / 15, 2010 / 15);
// Places inside the windows, in pixels from their top left corners: the
// main window's settings button, the settings window's Cancel button and
// the call-out's OK button (centres).
const QPoint SettingsButton(8775 / 15 + 11, 6285 / 15 + 11);
const QPoint SettingsCancel((7800 - 1350) / 15 + 40, (5100 - 600) / 15 + 13);
const QPoint CallOutOk(1560 / 15 + 35, 1440 / 15 + 14);
// The main window's Browse button and its Facebook button (the first
// destination button), and its drop zone (which shows the photo count).
const QPoint BrowseButton((4125 + 1050 / 2) / 15, (6285 + 345 / 2) / 15);
const QPoint FacebookButton((2865 + 735 / 2) / 15, (1905 + 750 / 2) / 15);
const QRect DropZone(225 / 15, 1905 / 15, 2490 / 15, 2040 / 15);

const QString ToolTip = QStringLiteral("_NET_WM_WINDOW_TYPE_TOOLTIP");
const QString Dialog = QStringLiteral("_NET_WM_WINDOW_TYPE_DIALOG");

// Generous limits: the suite runs on loaded machines, and the program
// starts a web engine.
constexpr int StartLimitMs = 120000;
constexpr int StepLimitMs = 30000;
// At most this share of the main window's pixels may be pure black.
constexpr double MostBlack = 0.02;

// The fake answers the connectivity probe as the Graph server answers a
// request without a token.
FakeServices::Options probeAnswers() {
    FakeServices::Options options;
    options.script = {QStringLiteral("400")};
    return options;
}

class WholeProgram : public ::testing::Test {
protected:
    void SetUp() override {
        const QString missing = VirtualDesktop::missingTool(
            {QStringLiteral("Xvfb"), QStringLiteral("trayer"), QStringLiteral("xdotool"),
             QStringLiteral("xprop"), QStringLiteral("xwininfo"), QStringLiteral("import")});
        if (!missing.isEmpty()) {
            GTEST_SKIP() << missing.toStdString() << " is not installed";
        }
        ASSERT_TRUE(fake_.started());
        ASSERT_TRUE(bus_.start()) << "no private session bus";
        folder_.installShippedFiles();
        pointHostsAtTheFake();
        QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(desktop_.start());
        ASSERT_TRUE(desktop_.startTray(160, 32, true)) << "trayer did not come up: " << desktop_.trayReport();
    }

    void TearDown() override {
        if (zembra_.state() != QProcess::NotRunning) {
            zembra_.kill();
            zembra_.waitForFinished(10000);
        }
        if (serverPid_ > 0 && serverAlive()) {
            ::kill(pid_t(serverPid_), SIGKILL);
        }
        desktop_.stop();
    }

    // Every service host of the configuration goes to the fake: nothing
    // leaves the machine, and the connectivity probe is answered there.
    void pointHostsAtTheFake() {
        const QString path = folder_.programFolder() + QStringLiteral("Data/Services.ini");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(file.readAll());
        file.close();
        static const QRegularExpression hosts(QStringLiteral("^(\\w*(Base|WebSite))=https?://.*$"),
                                              QRegularExpression::MultilineOption);
        text.replace(hosts, QStringLiteral("\\1=") + fake_.base());
        ASSERT_TRUE(text.contains(QStringLiteral("GraphBase=") + fake_.base()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    // Sets one key of the service configuration (a key no other section has).
    void setConfiguration(const QString& key, const QString& value) {
        const QString path = folder_.programFolder() + QStringLiteral("Data/Services.ini");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(file.readAll());
        file.close();
        const QRegularExpression line(QStringLiteral("^") + key + QStringLiteral("=.*$"),
                                      QRegularExpression::MultilineOption);
        ASSERT_EQ(text.count(line), 1) << key.toStdString();
        text.replace(line, key + QLatin1Char('=') + value);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    // The upload server, started as the program starts it, holding one
    // object, so that only the program's exit can end it.
    void startUploadServer() {
        platform::com::setLocalServerExecutable(QStringLiteral(ZEMBRACOM_EXE));
        platform::com::setLocalServerStartTimeout(StepLimitMs);
        uploadObject_ = platform::com::CreateRemoteObject(QStringLiteral("ZembraCom.clsDropbox"));
        ASSERT_TRUE(uploadObject_);
        const auto pid =
            QDBusConnection::sessionBus().interface()->servicePid(QStringLiteral("com.korvanti.ZembraCom"));
        ASSERT_TRUE(pid.isValid());
        serverPid_ = pid.value();
        ASSERT_GT(serverPid_, 0u);
    }

    // Whether the server's process still runs (a zombie has ended).
    [[nodiscard]] bool serverAlive() const {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(serverPid_));
        if (!stat.open(QIODevice::ReadOnly)) {
            return false;
        }
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        return close < 0 || line.mid(close + 2, 1) != "Z";
    }

    void startZembra() {
        QProcessEnvironment env = desktop_.environment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        // Xvfb has no OpenGL. The program finds that out itself: none of the
        // variables that choose software composition are set for it.
        env.remove(QStringLiteral("QT_XCB_GL_INTEGRATION"));
        env.remove(QStringLiteral("QT_QUICK_BACKEND"));
        zembra_.setProcessEnvironment(env);
        zembra_.setProcessChannelMode(QProcess::ForwardedChannels);
        zembra_.start(QStringLiteral(ZEMBRA_EXE), {});
        ASSERT_TRUE(zembra_.waitForStarted(StepLimitMs));
    }

    // A program that ended (crashed) fails the wait at once.
    [[nodiscard]] bool programEnded() const { return zembra_.state() == QProcess::NotRunning; }

    // The program's mapped windows of one size (all carry the same title).
    [[nodiscard]] std::vector<VirtualDesktop::Window> windowsOfSize(const QSize& size) const {
        std::vector<VirtualDesktop::Window> out;
        for (const auto& w : desktop_.visibleWindows(QStringLiteral("zembra"))) {
            if (w.geometry.size() == size) {
                out.push_back(w);
            }
        }
        return out;
    }
    // Waits for exactly one mapped window of this size.
    std::optional<VirtualDesktop::Window> waitForWindow(const QSize& size, int timeoutMs = StepLimitMs) {
        std::optional<VirtualDesktop::Window> found;
        VirtualDesktop::waitFor(
            [&] {
                const auto all = windowsOfSize(size);
                if (all.size() == 1) {
                    found = all.front();
                }
                return found.has_value() || programEnded();
            },
            timeoutMs);
        return found;
    }
    bool waitUntilGone(const QSize& size) {
        return VirtualDesktop::waitFor([&] { return windowsOfSize(size).empty(); }, StepLimitMs);
    }
    bool waitUntilVisible(const QString& id, bool visible) {
        return VirtualDesktop::waitFor(
            [&] {
                for (const auto& w : desktop_.visibleWindows(QStringLiteral("zembra"))) {
                    if (w.id == id) {
                        return visible;
                    }
                }
                return !visible;
            },
            StepLimitMs);
    }

    // The icon: the program's window inside the tray's area.
    std::optional<VirtualDesktop::Window> waitForIcon() {
        std::optional<VirtualDesktop::Window> icon;
        VirtualDesktop::waitFor(
            [&] {
                for (const auto& w :
                     desktop_.visibleWindows(QStringLiteral("zembra"), QStringLiteral("--classname"), true)) {
                    if (desktop_.trayArea().contains(w.geometry) && !w.geometry.isEmpty()) {
                        icon = w;
                    }
                }
                return icon.has_value() || programEnded();
            },
            StartLimitMs);
        return icon;
    }
    bool iconInTray() const {
        for (const auto& w :
             desktop_.visibleWindows(QStringLiteral("zembra"), QStringLiteral("--classname"), true)) {
            if (desktop_.trayArea().contains(w.geometry)) {
                return true;
            }
        }
        return false;
    }

    // The program's tray menu: a new window that bypasses the window
    // manager and is no tooltip (which come and go with the pointer).
    std::optional<VirtualDesktop::Window> waitForMenu() {
        return waitForNew([&](const VirtualDesktop::Window& w) {
            return desktop_.overrideRedirect(w.id) && !desktop_.windowTypes(w.id).contains(ToolTip);
        });
    }
    // The exit question: a dialog other than the main window.
    std::optional<VirtualDesktop::Window> waitForQuestion(const QString& mainWindow) {
        return waitForNew([&](const VirtualDesktop::Window& w) {
            return w.id != mainWindow && desktop_.windowTypes(w.id).contains(Dialog);
        });
    }
    template <class Kind> std::optional<VirtualDesktop::Window> waitForNew(Kind kind) {
        std::optional<VirtualDesktop::Window> found;
        VirtualDesktop::waitFor(
            [&] {
                for (const auto& w : desktop_.visibleWindows(QStringLiteral("zembra"))) {
                    if (kind(w)) {
                        found = w;
                    }
                }
                return found.has_value() || programEnded();
            },
            StepLimitMs);
        return found;
    }

    // The program's top-level windows as they stand, for failure messages.
    [[nodiscard]] std::string windowsNow() const {
        QStringList lines;
        for (const auto& w : desktop_.visibleWindows(QStringLiteral("zembra"))) {
            const QRect& g = w.geometry;
            lines.append(QStringLiteral("%1 %2x%3+%4+%5 %6")
                             .arg(w.id)
                             .arg(g.width())
                             .arg(g.height())
                             .arg(g.x())
                             .arg(g.y())
                             .arg(desktop_.windowTypes(w.id).join(QLatin1Char(','))));
        }
        return QStringLiteral("\nwindows now:\n").toStdString() + lines.join(QLatin1Char('\n')).toStdString();
    }

    bool clickIcon(int button, int repeat = 1) const {
        const QPoint centre = icon_.geometry.center();
        return desktop_.clickAt(centre, button, repeat);
    }

    void screenshot(const QString& name, const QRect& area) {
        const QString path = QStringLiteral(SCREENSHOT_DIR "/") + name;
        QFile::remove(path);
        EXPECT_TRUE(desktop_.screenshot(path, area.adjusted(-8, -8, 8, 8))) << name.toStdString();
    }

    // The share of pure black pixels in a screenshot of the area (1 when
    // none could be taken). A widget the window system could not compose
    // shows as a black box; the windows themselves draw nothing pure black
    // but thin lines and text.
    double blackShare(const QString& name, const QRect& area) {
        const QString path = QStringLiteral(SCREENSHOT_DIR "/") + name;
        QFile::remove(path);
        if (!desktop_.screenshot(path, area)) {
            return 1;
        }
        const QImage shot = QImage(path).convertToFormat(QImage::Format_RGB32);
        if (shot.isNull()) {
            return 1;
        }
        qint64 black = 0;
        for (int y = 0; y < shot.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
            for (int x = 0; x < shot.width(); ++x) {
                black += (line[x] & 0xFFFFFF) == 0 ? 1 : 0;
            }
        }
        return double(black) / (double(shot.width()) * shot.height());
    }

    // A picture of the area as it stands (empty when none could be taken).
    QImage picture(const QString& name, const QRect& area) {
        const QString path = QStringLiteral(SCREENSHOT_DIR "/") + name;
        QFile::remove(path);
        return desktop_.screenshot(path, area) ? QImage(path).convertToFormat(QImage::Format_RGB32)
                                               : QImage();
    }

    FakeServices fake_{probeAnswers()};
    PrivateSessionBus bus_;
    TempProgramFolder folder_;
    QTemporaryDir runtime_;
    VirtualDesktop desktop_;
    QProcess zembra_;
    std::shared_ptr<platform::com::RemoteObject> uploadObject_;
    quint32 serverPid_ = 0;
    VirtualDesktop::Window icon_;
};

TEST_F(WholeProgram, TheTrayIconDrivesTheProgramFromStartToExit) {
    startUploadServer();
    startZembra();
    ASSERT_FALSE(HasFatalFailure());

    // The splash, then the icon in the tray and the main window.
    const auto icon = waitForIcon();
    ASSERT_TRUE(icon) << "the tray icon did not appear" << (programEnded() ? ": the program ended" : "")
                      << windowsNow();
    icon_ = *icon;
    const auto main = waitForWindow(MainWindowSize, StartLimitMs);
    ASSERT_TRUE(main) << "the main window did not appear";

    // Every part of the main window is drawn: no black boxes where the
    // display cannot compose with OpenGL. (The share is taken until the
    // window has painted; boxes that stay fail it.)
    double black = 1;
    VirtualDesktop::waitFor(
        [&] {
            black = blackShare(QStringLiteral("main_window.png"), main->geometry);
            return black < MostBlack || programEnded();
        },
        StepLimitMs);
    EXPECT_LT(black, MostBlack) << "black boxes in the main window";

    // The connectivity probe goes to the fake's Graph address about 5 s later.
    ASSERT_TRUE(fake_.waitForRequests(1, StartLimitMs)) << "no connectivity probe";
    const QJsonObject probe = fake_.records().constFirst();
    EXPECT_EQ(probe.value(QStringLiteral("method")).toString(), QStringLiteral("GET"));
    EXPECT_EQ(probe.value(QStringLiteral("path")).toString(), QStringLiteral("/me"));

    // A right click shows the menu; Escape closes it.
    ASSERT_TRUE(clickIcon(3));
    auto menu = waitForMenu();
    ASSERT_TRUE(menu) << "no menu after a right click" << windowsNow();
    screenshot(QStringLiteral("tray_menu.png"), menu->geometry);
    ASSERT_TRUE(desktop_.keyInto(menu->id, QStringLiteral("Escape")));
    ASSERT_TRUE(waitUntilVisible(menu->id, false)) << "the menu stayed";

    // A double click hides the main window, another shows it again.
    ASSERT_TRUE(clickIcon(1, 2));
    EXPECT_TRUE(waitUntilVisible(main->id, false)) << "a double click did not hide the main window";
    ASSERT_TRUE(clickIcon(1, 2));
    EXPECT_TRUE(waitUntilVisible(main->id, true)) << "a double click did not show the main window";

    // With the settings window up (modal), a click on the icon brings the
    // call-out; it closes with its OK, then the settings window with Cancel.
    const auto shown = desktop_.geometry(main->id);
    ASSERT_TRUE(shown);
    ASSERT_TRUE(desktop_.clickAt(shown->topLeft() + SettingsButton, 1));
    const auto settings = waitForWindow(SettingsSize);
    ASSERT_TRUE(settings) << "the settings window did not open";
    ASSERT_TRUE(clickIcon(1));
    const auto callOut = waitForWindow(CallOutSize);
    ASSERT_TRUE(callOut) << "no call-out for a click while a modal window is up";
    screenshot(QStringLiteral("tray_callout.png"), callOut->geometry);
    // A further click while it is up does nothing: a second call-out would
    // hold the first, whose OK (the next event in line) could not close it.
    ASSERT_TRUE(clickIcon(1));
    ASSERT_TRUE(desktop_.clickAt(callOut->geometry.topLeft() + CallOutOk, 1));
    ASSERT_TRUE(waitUntilGone(CallOutSize)) << "the call-out's OK did not close it" << windowsNow();
    ASSERT_TRUE(desktop_.clickAt(settings->geometry.topLeft() + SettingsCancel, 1));
    ASSERT_TRUE(waitUntilGone(SettingsSize)) << "the settings window did not close";

    // " Exit Zembra" (the third item) asks; Yes ends the program and the
    // upload server.
    ASSERT_TRUE(clickIcon(3));
    menu = waitForMenu();
    ASSERT_TRUE(menu) << "no menu after a right click" << windowsNow();
    const QRect items = menu->geometry;
    ASSERT_TRUE(desktop_.clickAt(QPoint(items.center().x(), items.top() + items.height() * 5 / 6), 1));
    ASSERT_TRUE(waitUntilVisible(menu->id, false));
    const auto question = waitForQuestion(main->id);
    ASSERT_TRUE(question) << "no question after Exit Zembra" << windowsNow();
    screenshot(QStringLiteral("tray_exit_question.png"), question->geometry);
    ASSERT_TRUE(desktop_.keyInto(question->id, QStringLiteral("alt+y")));

    ASSERT_TRUE(zembra_.waitForFinished(StepLimitMs)) << "the program did not end";
    EXPECT_EQ(zembra_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(zembra_.exitCode(), 0);
    EXPECT_FALSE(iconInTray());
    EXPECT_TRUE(PrivateSessionBus::waitForServerExit(StepLimitMs)) << "the upload server kept its name";
    EXPECT_TRUE(VirtualDesktop::waitFor([&] { return !serverAlive(); }, StepLimitMs))
        << "the upload server still runs";
}

// A connector that ends the program (here Facebook, when the stored link
// lacks the rights to post) takes the tray host's exit steps: the main
// window unloads and closes the upload server, and the program ends with 0.
TEST_F(WholeProgram, AConnectorsExitTakesTheTrayHostsSteps) {
    FakeConnectors links(FakeConnectors::Options{});
    ASSERT_TRUE(links.started());
    links.control(QStringLiteral("option?fb_no_publish=1"));
    const QJsonObject seed = links.control(QStringLiteral("facebook_seed"));
    const QString token = seed.value(QStringLiteral("token")).toString();
    ASSERT_FALSE(token.isEmpty());
    setConfiguration(QStringLiteral("RestBase"), links.base());
    ASSERT_FALSE(HasFatalFailure());
    // The stored link, as an older document holds it (not yet sealed).
    const QString settings = folder_.programFolder() + QStringLiteral("Data/Settings.xml");
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray document = file.readAll();
    file.close();
    ASSERT_TRUE(document.contains("<AccessToken></AccessToken>\n    <FaceBookID></FaceBookID>"));
    document.replace("<AccessToken></AccessToken>\n    <FaceBookID></FaceBookID>",
                     "<AccessToken>" + token.toUtf8() + "</AccessToken>\n    <FaceBookID>" +
                         seed.value(QStringLiteral("user")).toString().toUtf8() + "</FaceBookID>");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(document);
    file.close();
    const QString photo = folder_.root() + QStringLiteral("/home/Desktop/beach.jpg");
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(photo, "JPEG"));

    startUploadServer();
    startZembra();
    ASSERT_FALSE(HasFatalFailure());
    const auto icon = waitForIcon();
    ASSERT_TRUE(icon) << "the tray icon did not appear" << windowsNow();
    const auto main = waitForWindow(MainWindowSize, StartLimitMs);
    ASSERT_TRUE(main) << "the main window did not appear";
    const QRect zone = DropZone.translated(main->geometry.topLeft());
    const QImage emptyZone = picture(QStringLiteral("drop_zone_empty.png"), zone);
    ASSERT_FALSE(emptyZone.isNull());

    // Browse, the photo's path typed into the file dialog.
    ASSERT_TRUE(desktop_.clickAt(main->geometry.topLeft() + BrowseButton, 1));
    const auto dialog = waitForQuestion(main->id);
    ASSERT_TRUE(dialog) << "no file dialog after Browse" << windowsNow();
    ASSERT_TRUE(desktop_.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog->id}));
    ASSERT_TRUE(
        desktop_.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), photo}));
    ASSERT_TRUE(desktop_.key(QStringLiteral("Return")));
    ASSERT_TRUE(waitUntilVisible(dialog->id, false)) << "the file dialog stayed" << windowsNow();
    // The drop zone shows the count once the photo is in the set.
    ASSERT_TRUE(VirtualDesktop::waitFor(
        [&] {
            const QImage now = picture(QStringLiteral("drop_zone_filled.png"), zone);
            return (!now.isNull() && now != emptyZone) || programEnded();
        },
        StepLimitMs))
        << "the photo did not arrive";

    // The Facebook button; a click while the window is still disabled by the
    // intake is lost, so it is repeated until the rights query arrives (once
    // the link runs, the window is disabled and then held by the box).
    ASSERT_TRUE(VirtualDesktop::waitFor(
        [&] {
            if (programEnded()) {
                return true;
            }
            (void)desktop_.clickAt(main->geometry.topLeft() + FacebookButton, 1);
            return links.waitForRequests(1, 2000);
        },
        StepLimitMs))
        << "the Facebook button did not ask for the rights" << windowsNow();
    const auto box = waitForQuestion(main->id);
    ASSERT_TRUE(box) << "no message about the missing rights" << windowsNow();
    screenshot(QStringLiteral("rights_missing.png"), box->geometry);
    ASSERT_TRUE(desktop_.keyInto(box->id, QStringLiteral("Return")));

    ASSERT_TRUE(zembra_.waitForFinished(StepLimitMs)) << "the program did not end";
    EXPECT_EQ(zembra_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(zembra_.exitCode(), 0);
    EXPECT_TRUE(PrivateSessionBus::waitForServerExit(StepLimitMs)) << "the upload server was not closed";
    EXPECT_TRUE(VirtualDesktop::waitFor([&] { return !serverAlive(); }, StepLimitMs))
        << "the upload server still runs";
    EXPECT_TRUE(links.problems().isEmpty()) << links.problems().join(QLatin1Char('\n')).toStdString();
}

} // namespace
