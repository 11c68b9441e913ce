#pragma once

// A virtual X display (Xvfb) with trayer as its notification area, for tests
// that run programs on a real display server and look at them and drive them
// from outside with the X tools: xdotool for windows, clicks and keys, xprop
// and xwininfo for their properties, ImageMagick's import for screenshots. Every call has a time limit; the
// processes end with the object.
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>
#include <optional>
#include <string>
#include <vector>

class VirtualDesktop {
public:
    struct Window {
        QString id;
        QRect geometry; // on the screen
    };

    VirtualDesktop() = default;
    VirtualDesktop(const VirtualDesktop&) = delete;
    VirtualDesktop& operator=(const VirtualDesktop&) = delete;
    ~VirtualDesktop() { stop(); }

    // The first of the tools that is not installed, empty when all are.
    static QString missingTool(const QStringList& tools) {
        for (const QString& tool : tools) {
            if (QStandardPaths::findExecutable(tool).isEmpty()) {
                return tool;
            }
        }
        return {};
    }

    // Starts the display; false when it does not come up in time.
    bool start(const QSize& screen = QSize(1280, 800)) {
        xvfb_.start(QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                     QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                     QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!xvfb_.waitForStarted(10000)) {
            return false;
        }
        const QDeadlineTimer deadline(30000);
        while (!xvfb_.canReadLine() && !deadline.hasExpired() &&
               xvfb_.waitForReadyRead(int(deadline.remainingTime()))) {
        }
        if (!xvfb_.canReadLine()) {
            return false;
        }
        screen_ = screen;
        display_ = QLatin1Char(':') + QString::fromLatin1(xvfb_.readLine().trimmed());
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("DISPLAY"), display_);
        env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // Under AddressSanitizer: the keyboard library of X11 copies
        // unterminated atom names with strndup, which strict string checks
        // misread as an overflow.
        if (env_.contains(QStringLiteral("ASAN_OPTIONS"))) {
            env_.insert(QStringLiteral("ASAN_OPTIONS"), env_.value(QStringLiteral("ASAN_OPTIONS")) +
                                                            QStringLiteral(":strict_string_checks=0"));
        }
        // The display counts as up once a client can open it: on a loaded
        // machine the first client could otherwise come too early.
        return waitFor(
            [this] {
                return xvfb_.state() == QProcess::Running &&
                       tool(QStringLiteral("xdpyinfo"), {QStringLiteral("-queryExtensions")}, 5000)
                           .has_value();
            },
            30000);
    }

    // Starts trayer, width by height pixels at the top edge, aligned left or
    // right; true once its window is on the screen.
    bool startTray(int width, int height, bool right) {
        // The tray host needs no session bus, and without one it cannot wait
        // on services the bus would start (accessibility) on a loaded machine.
        QProcessEnvironment trayEnv = env_;
        trayEnv.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        trayer_.setProcessEnvironment(trayEnv);
        trayer_.start(QStringLiteral("trayer"),
                      {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                       right ? QStringLiteral("right") : QStringLiteral("left"),
                       QStringLiteral("--widthtype"), QStringLiteral("pixel"), QStringLiteral("--width"),
                       QString::number(width), QStringLiteral("--heighttype"), QStringLiteral("pixel"),
                       QStringLiteral("--height"), QString::number(height)});
        if (!trayer_.waitForStarted(10000)) {
            return false;
        }
        tray_ = QRect(right ? screen_.width() - width : 0, 0, width, height);
        const bool shown = waitFor(
            [this] {
                return trayer_.state() == QProcess::NotRunning ||
                       !visibleWindows(QStringLiteral("trayer"), QStringLiteral("--class")).empty();
            },
            60000);
        return shown && trayer_.state() == QProcess::Running;
    }

    // How trayer stands, for failure messages.
    [[nodiscard]] std::string trayReport() {
        if (trayer_.state() == QProcess::Running) {
            return "trayer runs, its window is not on the screen";
        }
        return "trayer ended with " + std::to_string(trayer_.exitCode()) + ": " +
               trayer_.readAllStandardError().toStdString();
    }

    void stop() {
        for (QProcess* p : {&trayer_, &xvfb_}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000)) {
                    p->kill();
                    p->waitForFinished(5000);
                }
            }
        }
    }

    // The environment for programs on this display (DISPLAY, the xcb platform).
    [[nodiscard]] const QProcessEnvironment& environment() const { return env_; }
    [[nodiscard]] const QString& display() const { return display_; }
    // Where trayer lies on the screen.
    [[nodiscard]] QRect trayArea() const { return tray_; }

    // Runs an X tool on the display; its standard output, or nothing when
    // it failed or did not end in time.
    std::optional<QByteArray> tool(const QString& program, const QStringList& arguments,
                                   int timeoutMs = 15000) const {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.start(program, arguments);
        if (!p.waitForFinished(timeoutMs)) {
            p.kill();
            p.waitForFinished(5000);
            return std::nullopt;
        }
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            return std::nullopt;
        }
        return p.readAllStandardOutput();
    }
    bool xdotool(const QStringList& arguments) const {
        return tool(QStringLiteral("xdotool"), arguments).has_value();
    }

    // The mapped windows whose WM_CLASS matches (its class with "--class",
    // its instance with "--classname"), with where they are on the screen:
    // the top-level ones (there is no window manager to reparent them), or
    // with allDepths also the windows inside others (native child windows,
    // an icon embedded in the tray).
    [[nodiscard]] std::vector<Window> visibleWindows(const QString& pattern,
                                                     const QString& field = QStringLiteral("--classname"),
                                                     bool allDepths = false) const {
        std::vector<Window> out;
        QStringList arguments{QStringLiteral("search"), QStringLiteral("--onlyvisible")};
        if (!allDepths) {
            arguments << QStringLiteral("--maxdepth") << QStringLiteral("1");
        }
        arguments << field << pattern;
        // xdotool search ends with 1 when nothing matched.
        const auto ids = tool(QStringLiteral("xdotool"), arguments);
        if (!ids) {
            return out;
        }
        for (const QByteArray& id : ids->split('\n')) {
            if (id.trimmed().isEmpty()) {
                continue;
            }
            if (const auto g = geometry(QString::fromLatin1(id.trimmed()))) {
                out.push_back({QString::fromLatin1(id.trimmed()), *g});
            }
        }
        return out;
    }

    // A window's place on the screen; nothing when it has gone.
    [[nodiscard]] std::optional<QRect> geometry(const QString& id) const {
        const auto shell = tool(QStringLiteral("xdotool"),
                                {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
        if (!shell) {
            return std::nullopt;
        }
        int x = 0, y = 0, w = 0, h = 0;
        for (const QByteArray& line : shell->split('\n')) {
            const auto value = [&](const char* key) { return line.mid(qsizetype(qstrlen(key))).toInt(); };
            if (line.startsWith("X=")) {
                x = value("X=");
            } else if (line.startsWith("Y=")) {
                y = value("Y=");
            } else if (line.startsWith("WIDTH=")) {
                w = value("WIDTH=");
            } else if (line.startsWith("HEIGHT=")) {
                h = value("HEIGHT=");
            }
        }
        return QRect(x, y, w, h);
    }

    // A window's kinds as its program declared them (_NET_WM_WINDOW_TYPE:
    // "_NET_WM_WINDOW_TYPE_POPUP_MENU", "_NET_WM_WINDOW_TYPE_DIALOG" ...),
    // empty when it declared none or has gone.
    [[nodiscard]] QStringList windowTypes(const QString& id) const {
        const auto out =
            tool(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_WINDOW_TYPE")});
        if (!out) {
            return {};
        }
        const qsizetype equals = out->indexOf(" = ");
        if (equals < 0) {
            return {};
        }
        QStringList types;
        for (const QByteArray& type : out->mid(equals + 3).trimmed().split(',')) {
            types.append(QString::fromLatin1(type.trimmed()));
        }
        return types;
    }

    // Whether a window bypasses the window manager (popups, tooltips).
    [[nodiscard]] bool overrideRedirect(const QString& id) const {
        const auto out = tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
        return out && out->contains("Override Redirect State: yes");
    }

    // Moves the pointer to a point of the screen and clicks there: button
    // 1 left, 3 right; repeat times, delayMs apart.
    bool clickAt(const QPoint& point, int button, int repeat = 1, int delayMs = 40) const {
        return xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                        QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(repeat),
                        QStringLiteral("--delay"), QString::number(delayMs), QString::number(button)});
    }
    // Gives a window the keyboard focus (there is no window manager) and
    // types a key sequence ("Escape", "alt+y") into it.
    bool keyInto(const QString& id, const QString& keys) const {
        return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id}) &&
               xdotool({QStringLiteral("key"), keys});
    }
    // Types a key sequence wherever the keyboard goes (a menu holds it).
    bool key(const QString& keys) const { return xdotool({QStringLiteral("key"), keys}); }

    // A PNG of part of the screen.
    bool screenshot(const QString& path, const QRect& area) const {
        const QRect r = area.intersected(QRect(QPoint(0, 0), screen_));
        return tool(QStringLiteral("import"),
                    {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
                     QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()),
                     QStringLiteral("+repage"), path},
                    30000)
            .has_value();
    }

    // Polls (the event loop runs meanwhile) until the condition holds or
    // the time is up.
    template <class Condition> static bool waitFor(Condition condition, int timeoutMs) {
        return QTest::qWaitFor(condition, timeoutMs);
    }

private:
    QProcess xvfb_, trayer_;
    QProcessEnvironment env_;
    QString display_;
    QSize screen_;
    QRect tray_;
};
