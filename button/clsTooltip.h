#pragma once

#include "platform/ui/OleColor.h"

#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

namespace platform::ui {
class TooltipWindow;
}

enum ttIconType : std::int32_t { TTNoIcon = 0, TTIconInfo = 1, TTIconWarning = 2, TTIconError = 3 };
enum ttStyleEnum : std::int32_t { TTStandard = 0, TTBalloon = 1 };
enum ttState : std::int32_t { TTLoaded = 0, TTIDestoryed = 1 };

// One tooltip window attached, as one tool covering the whole window, to the
// window whose handle Create is given. The settings are kept here; Style,
// Centered, VisibleTime and DelayTime apply at the next Create, the colours,
// the title with its icon and the text also reach a live window. The object
// owns its window: Destroy, a second Create and the object's end destroy it.
class clsTooltip final {
public:
    clsTooltip();
    ~clsTooltip();
    clsTooltip(const clsTooltip&) = delete;
    clsTooltip& operator=(const clsTooltip&) = delete;

    [[nodiscard]] ttStyleEnum Style() const { return m_Style; }
    void setStyle(ttStyleEnum style) { m_Style = style; }
    [[nodiscard]] bool Centered() const { return m_Centered; }
    void setCentered(bool centered) { m_Centered = centered; }
    [[nodiscard]] ttIconType Icon() const { return m_Icon; }
    void setIcon(ttIconType icon);
    [[nodiscard]] platform::ui::OleColor ForeColor() const { return m_ForeColor; }
    void setForeColor(platform::ui::OleColor color);
    [[nodiscard]] QString Title() const { return m_Title; }
    void setTitle(const QString& title);
    [[nodiscard]] platform::ui::OleColor BackColor() const { return m_BackColor; }
    void setBackColor(platform::ui::OleColor color);
    [[nodiscard]] QString TipText() const { return m_TipText; }
    void setTipText(const QString& text);
    [[nodiscard]] std::int32_t VisibleTime() const { return m_VisibleTime; }
    void setVisibleTime(std::int32_t ms) { m_VisibleTime = ms; }
    [[nodiscard]] std::int32_t DelayTime() const { return m_DelayTime; }
    void setDelayTime(std::int32_t ms) { m_DelayTime = ms; }
    [[nodiscard]] ttState state() const { return m_State; }

    // Creates the window for the tool ParentHwnd (a native window id),
    // destroying any window made before. Always returns false.
    bool Create(WId ParentHwnd);
    void Destroy();

    // The live window, or null while none exists.
    [[nodiscard]] platform::ui::TooltipWindow* window() const { return m_hTooltip.get(); }

private:
    void sendTitle();

    ttStyleEnum m_Style = TTStandard;
    bool m_Centered = false;
    ttIconType m_Icon = TTNoIcon;
    platform::ui::OleColor m_ForeColor = 0;
    QString m_Title;
    platform::ui::OleColor m_BackColor = 0;
    QString m_TipText;
    std::int32_t m_VisibleTime = 5000;
    std::int32_t m_DelayTime = 500;
    std::unique_ptr<platform::ui::TooltipWindow> m_hTooltip;
    WId m_ParentHwnd = 0;
    ttState m_State = TTLoaded;
};
