/*
 * Keeps a tooltip's settings and passes them on to a window that it owns. Setters store their
 * value first and forward it only if a window is live, so calls made before Create are not lost.
 * Create builds a fresh window from the stored values, and later text updates reuse the handle it
 * saved.
 */
#include "button/clsTooltip.h"

#include "platform/ui/TooltipWindow.h"

using namespace platform::ui;

clsTooltip::clsTooltip() = default;

clsTooltip::~clsTooltip() {
    Destroy();
}

void clsTooltip::setIcon(ttIconType icon) {
    m_Icon = icon;
    sendTitle();
}

void clsTooltip::setTitle(const QString& title) {
    m_Title = title;
    sendTitle();
}

// A live window learns a new title or icon only when both are set; a title
// alone reaches the window at its creation.
void clsTooltip::sendTitle() {
    if (m_hTooltip && !m_Title.isEmpty() && m_Icon != TTNoIcon) {
        m_hTooltip->SetTitle(m_Icon, m_Title);
    }
}

void clsTooltip::setForeColor(OleColor color) {
    m_ForeColor = color;
    if (m_hTooltip) {
        m_hTooltip->SetTipTextColor(color);
    }
}

void clsTooltip::setBackColor(OleColor color) {
    m_BackColor = color;
    if (m_hTooltip) {
        m_hTooltip->SetTipBkColor(color);
    }
}

void clsTooltip::setTipText(const QString& text) {
    m_TipText = text;
    if (m_hTooltip) {
        // The tool is found by hwnd and uId together, so both must be the handle that Create gave
        // to AddTool.
        TOOLINFO info;
        info.uFlags = m_hTooltip->toolFlags();
        info.hwnd = m_ParentHwnd;
        info.uId = m_ParentHwnd;
        info.lpszText = m_TipText;
        m_hTooltip->UpdateTipText(info);
    }
}

bool clsTooltip::Create(WId ParentHwnd) {
    if (m_hTooltip) {
        m_hTooltip.reset();
        m_State = TTIDestoryed;
    }
    m_ParentHwnd = ParentHwnd;
    std::uint32_t style = TTS_ALWAYSTIP | TTS_NOPREFIX;
    if (m_Style == TTBalloon) {
        style |= TTS_BALLOON;
    }
    m_hTooltip = std::make_unique<TooltipWindow>(style);

    TOOLINFO info;
    // TTF_IDISHWND makes uId a window handle, and TTF_SUBCLASS lets the tooltip pick up that
    // window's mouse messages itself.
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS | (m_Centered ? TTF_CENTERTIP : 0);
    info.hwnd = ParentHwnd;
    info.uId = ParentHwnd;
    info.lpszText = m_TipText;
    m_hTooltip->AddTool(info);

    // Unlike in sendTitle, either one is enough here.
    if (!m_Title.isEmpty() || m_Icon != TTNoIcon) {
        m_hTooltip->SetTitle(m_Icon, m_Title);
    }
    // Zero counts as unset and leaves the window's own colour.
    if (m_ForeColor != 0) {
        m_hTooltip->SetTipTextColor(m_ForeColor);
    }
    m_State = TTLoaded;
    if (m_BackColor != 0) {
        m_hTooltip->SetTipBkColor(m_BackColor);
    }
    m_hTooltip->SetDelayTime(TTDT_AUTOPOP, m_VisibleTime);
    m_hTooltip->SetDelayTime(TTDT_INITIAL, m_DelayTime);
    return false;
}

void clsTooltip::Destroy() {
    if (m_hTooltip) {
        m_hTooltip.reset();
        m_State = TTIDestoryed;
    }
}
