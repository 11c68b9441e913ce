#pragma once

#include "shell/unicode/UnicodeControl.h"

#include <cstdint>

// The multi-line box for any Unicode text: the text area "TextContent" of
// the page "TextArea.html", with a placeholder shown while it is empty.
// Hosts set the stored properties, call UserControlInitialize once their
// window has loaded (BeginInitialize first when they load other pages
// meanwhile), and then use the element's members.
class ctlUMultilineTxtBox final : public UnicodeControl {
    Q_OBJECT

public:
    explicit ctlUMultilineTxtBox(QWidget* parent = nullptr);

    void UserControlInitialize();
    // Starts loading the box's page ahead of UserControlInitialize, which
    // then waits for it instead of loading it anew.
    void BeginInitialize();

    [[nodiscard]] QString AutoDisplayText() const { return m_AutoDisplayText; }
    void setAutoDisplayText(const QString& value) { m_AutoDisplayText = value; }
    [[nodiscard]] std::int32_t BackColor() const { return m_BackColor; }
    void setBackColor(std::int32_t value);
    [[nodiscard]] QString Text();
    void setText(const QString& value);
    // The element's enabled state (named apart from QWidget::setEnabled,
    // which would disable the browser itself).
    [[nodiscard]] bool Enabled();
    void SetEnabled(bool value);
    void SetSuperfocus();
    [[nodiscard]] bool SelectOnFocus() const { return m_SelectOnFocus; }
    void setSelectOnFocus(bool value) { m_SelectOnFocus = value; }
    [[nodiscard]] bool HideBorder() const { return m_HideBorder; }
    void setHideBorder(bool value) { m_HideBorder = value; }
    // Stored only: the text area takes text of any length.
    [[nodiscard]] std::int32_t MaxLength() const { return m_MaxLength; }
    void setMaxLength(std::int32_t value) { m_MaxLength = value; }
    [[nodiscard]] bool ReadOnly();
    void setReadOnly(bool value);

    [[nodiscard]] platform::web::WebBrowser* WBTextBox() const { return browser(); }
    [[nodiscard]] QTimer* tmrFocus() { return focusTimer(); }

Q_SIGNALS:
    void KeyDown(std::int32_t nKeyCode, bool CtrlKey);
    void KeyUp(std::int32_t nKeyCode, bool CtrlKey);
    void Change();

private:
    // Ctrl with K, L, N or O would open, load or navigate.
    [[nodiscard]] static bool isBlockedKey(int keyCode, bool ctrl);
    void blockIfBrowserKey(platform::web::HTMLEventObj& event);
    void tmrFocus_Timer() override;

    QString m_AutoDisplayText;
    std::int32_t m_BackColor = 0;
    bool m_SelectOnFocus = false;
    bool m_HideBorder = false;
    std::int32_t m_MaxLength = 0;
    std::optional<platform::web::HTMLElement> odocTextArea;
};
