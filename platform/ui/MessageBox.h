#pragma once

#include <QString>
#include <functional>

// Message boxes with the style values and answers of the system's own code
// (an icon value plus a button set; answers 1 OK, 2 Cancel, 6 Yes, 7 No).
namespace platform::ui {

namespace MsgBoxStyle {
inline constexpr int OKOnly = 0;
inline constexpr int OKCancel = 1;
inline constexpr int YesNoCancel = 3;
inline constexpr int YesNo = 4;
inline constexpr int Critical = 16;
inline constexpr int Question = 32;
inline constexpr int Exclamation = 48;
inline constexpr int Information = 64;
} // namespace MsgBoxStyle

namespace MsgBoxResult {
inline constexpr int OK = 1;
inline constexpr int Cancel = 2;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
} // namespace MsgBoxResult

struct MessageBoxRequest {
    QString prompt;
    int style = 0;
    QString title;
};

// Shows a modal message box and returns the answer. An empty title shows the
// application's name. Called from another thread than the application's, the
// box is shown on the application's thread and the caller waits for it. A
// program without a widget application writes the text to the error stream
// and gets the cancelling answer.
int MsgBox(const QString& prompt, int style = MsgBoxStyle::OKOnly, const QString& title = {});

// Tests (and only tests) answer message boxes through a presenter; it sees
// each request, on the thread that asked, and returns the answer. Returns the previous presenter; an
// empty presenter restores the real box.
using MessageBoxPresenter = std::function<int(const MessageBoxRequest&)>;
MessageBoxPresenter setMessageBoxPresenter(MessageBoxPresenter presenter);

} // namespace platform::ui
