#pragma once

#include "platform/ui/OleColor.h"

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>

// The tooltip window of the window toolkit: a small top-level window that
// shows a text (with an optional title and icon) while the mouse rests on a
// tool, here always one whole window given by its native id. It is created
// with style bits, given its tool, and then driven by calls named after the
// toolkit's messages. Pausing the mouse on the tool shows the tip after the
// initial delay; it hides after the auto-pop time, when the mouse leaves the
// tool, on a mouse press or a key on the tool, and when the tool is hidden.
namespace platform::ui {

// Window style bits.
inline constexpr std::uint32_t TTS_ALWAYSTIP = 0x01; // show also while the tool's window is inactive
inline constexpr std::uint32_t TTS_NOPREFIX = 0x02;  // show "&" as it stands
inline constexpr std::uint32_t TTS_BALLOON = 0x40;   // rounded balloon with a stem

// Tool flags.
inline constexpr std::uint32_t TTF_IDISHWND = 0x01;  // the tool is the window uId names
inline constexpr std::uint32_t TTF_CENTERTIP = 0x02; // centre the tip below the tool
inline constexpr std::uint32_t TTF_SUBCLASS = 0x10;  // the tip watches the tool's mouse itself

// Delay kinds.
inline constexpr int TTDT_AUTOMATIC = 0;
inline constexpr int TTDT_RESHOW = 1;
inline constexpr int TTDT_AUTOPOP = 2;
inline constexpr int TTDT_INITIAL = 3;

// Title icons.
inline constexpr int TTI_NONE = 0;
inline constexpr int TTI_INFO = 1;
inline constexpr int TTI_WARNING = 2;
inline constexpr int TTI_ERROR = 3;

// The description of a tool.
struct TOOLINFO {
    std::uint32_t cbSize = 44;
    std::uint32_t uFlags = 0;
    WId hwnd = 0;
    WId uId = 0;
    QRect rect;
    QString lpszText;
    std::intptr_t lParam = 0;
};

class TooltipWindow final : public QWidget {
    Q_OBJECT
public:
    explicit TooltipWindow(std::uint32_t style);
    ~TooltipWindow() override;

    // TTM_ADDTOOL: attaches the one tool. With TTF_IDISHWND the tool is the
    // window whose native id is uId; an unknown id attaches nothing and
    // returns false.
    bool AddTool(const TOOLINFO& tool);
    // TTM_UPDATETIPTEXT: the tool's new text.
    void UpdateTipText(const TOOLINFO& tool);
    // TTM_SETTITLE: title line and its icon (TTI_*).
    void SetTitle(int icon, const QString& title);
    // TTM_SETTIPTEXTCOLOR / TTM_SETTIPBKCOLOR: OLE colours.
    void SetTipTextColor(OleColor color);
    void SetTipBkColor(OleColor color);
    // TTM_SETDELAYTIME: milliseconds for TTDT_AUTOPOP or TTDT_INITIAL
    // (TTDT_AUTOMATIC sets both from one value, as the toolkit does).
    void SetDelayTime(int which, int milliseconds);

    // What the window holds, for its host and for tests.
    [[nodiscard]] std::uint32_t windowStyle() const { return style_; }
    [[nodiscard]] QWidget* tool() const { return tool_.data(); }
    [[nodiscard]] std::uint32_t toolFlags() const { return toolFlags_; }
    [[nodiscard]] QString tipText() const { return text_; }
    [[nodiscard]] QString shownText() const; // the text as drawn (prefix rule applied)
    [[nodiscard]] QString title() const { return title_; }
    [[nodiscard]] int titleIcon() const { return icon_; }
    [[nodiscard]] QColor textColor() const;
    [[nodiscard]] QColor backColor() const;
    [[nodiscard]] int autoPopTime() const { return autoPop_; }
    [[nodiscard]] int initialTime() const { return initial_; }

    // Shows the tip at once, placed for the mouse at globalPos (the tool's
    // centre when null), and starts the auto-pop time.
    void popUp(const QPoint& globalPos = {});
    void pop(); // hides the tip

Q_SIGNALS:
    void shown();
    void hidden();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void watch(QWidget* w);
    void relayout(const QPoint& globalPos);
    [[nodiscard]] QSize contentSize() const;
    [[nodiscard]] QPainterPath shape() const;

    QList<QPointer<QWidget>> watched_;
    std::uint32_t style_;
    QPointer<QWidget> tool_;
    std::uint32_t toolFlags_ = 0;
    QString text_;
    QString title_;
    int icon_ = TTI_NONE;
    QColor textColor_;
    QColor backColor_;
    int autoPop_ = 5000;
    int initial_ = 500;
    QTimer initialTimer_;
    QTimer autoPopTimer_;
    QPoint lastMouse_;
    bool stemUp_ = true; // balloon below the mouse, stem pointing up
    int stemX_ = 0;
};

} // namespace platform::ui
