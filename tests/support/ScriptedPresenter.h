#pragma once

// The answers a GUI test gives to the windows its code shows: a list of the
// modal windows and message boxes the test expects, in order, each with the
// answer to give it. Installed as both the modal-window presenter and the
// message-box presenter for the object's life.
//
// A window or box that is not the next one expected fails the test (with
// what appeared and what was expected) and is closed (a box gets its
// cancelling answer). After the time limit every window still open is closed
// and the test fails, so a GUI test ends instead of hanging. Expected windows
// that never came are reported when the object goes (or at finish()).
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalShow.h"

#include <QMutex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <variant>

class QWidget;

class ScriptedPresenter {
public:
    // How an expected window is recognised; empty fields match anything.
    // className matches the window's class or any class it derives from.
    struct Window {
        QString objectName{};
        QString className{};
        QString title{};
    };
    // How an expected message box is recognised: its exact prompt (empty:
    // any), its style value (-1: any) and its title (empty: any).
    struct Box {
        QString prompt{};
        int style = -1;
        QString title{};
    };
    using WindowAnswer = std::function<void(QWidget* window)>;
    using BoxAnswer = std::function<int(const platform::ui::MessageBoxRequest& request)>;

    explicit ScriptedPresenter(int timeLimitMs = 20000);
    ~ScriptedPresenter();
    ScriptedPresenter(const ScriptedPresenter&) = delete;
    ScriptedPresenter& operator=(const ScriptedPresenter&) = delete;

    ScriptedPresenter& expectWindow(Window match, WindowAnswer answer);
    ScriptedPresenter& expectMessageBox(Box match, int answer);
    ScriptedPresenter& expectMessageBox(Box match, BoxAnswer answer);

    // Reports the expected windows and boxes that have not come (once).
    void finish();
    // True when every expected window and box has come.
    [[nodiscard]] bool done() const;
    // What appeared, in order ("window QFileDialog 'Select Photos'",
    // "box 64 'Zembra': text"), for a test that checks more.
    [[nodiscard]] QStringList seen() const;
    // True once the time limit has passed.
    [[nodiscard]] bool expired() const { return expired_; }

    // Ready answers.
    [[nodiscard]] static WindowAnswer accept(); // QDialog::accept
    [[nodiscard]] static WindowAnswer reject(); // QDialog::reject
    [[nodiscard]] static WindowAnswer close();  // closes (and hides) the window
    // Clicks (left button) the child with this object name.
    [[nodiscard]] static WindowAnswer click(const QString& childName);
    // Chooses the item at this index (from 1) of a pop-up menu.
    [[nodiscard]] static WindowAnswer chooseMenuItem(int index);
    // Chooses these files in a file dialog (all of one folder) and accepts it.
    [[nodiscard]] static WindowAnswer chooseFiles(const QStringList& paths);

    // How a window is described in failures and in seen().
    [[nodiscard]] static QString describe(const QWidget* window);

private:
    struct Step {
        std::variant<Window, Box> match;
        WindowAnswer windowAnswer;
        BoxAnswer boxAnswer;
    };

    void presentWindow(QWidget* window);
    int presentBox(const platform::ui::MessageBoxRequest& request);
    void closeAll();
    [[nodiscard]] QString describeStep(const Step& step) const;
    [[nodiscard]] QString expectedText() const;

    mutable QMutex mutex_;
    std::deque<Step> steps_;
    QStringList seen_;
    bool finished_ = false;
    bool expired_ = false;
    std::unique_ptr<QTimer> limit_;
    platform::ui::ModalPresenter previousModal_;
    platform::ui::MessageBoxPresenter previousBox_;
};
