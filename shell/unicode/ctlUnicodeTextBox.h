#pragma once

#include "shell/unicode/UnicodeControl.h"

#include <cstdint>

// The single-line box for any Unicode text: the input field "searchText" of
// "searchbox.html" (or of "autocomplete.html", which offers suggestions), or
// once, with ShareText, the text area of "TextArea.html".
class ctlUnicodeTextBox final : public UnicodeControl {
    Q_OBJECT

public:
    explicit ctlUnicodeTextBox(QWidget* parent = nullptr);

    void UserControlInitialize();

    [[nodiscard]] QString AutoDisplayText() const { return m_AutoDisplayText; }
    void setAutoDisplayText(const QString& value) { m_AutoDisplayText = value; }
    [[nodiscard]] QString Text();
    void setText(const QString& value);
    // The element's enabled state (named apart from QWidget::setEnabled).
    [[nodiscard]] bool Enabled();
    void SetEnabled(bool value);
    void SetSuperfocus();
    [[nodiscard]] std::int32_t MaxLength() const { return m_MaxLength; }
    void setMaxLength(std::int32_t value);
    [[nodiscard]] bool ShareText() const { return m_ShareText; }
    void setShareText(bool value) { m_ShareText = value; }
    [[nodiscard]] std::int32_t BackColor() const { return m_BackColor; }
    void setBackColor(std::int32_t value);
    [[nodiscard]] bool SelectOnFocus() const { return m_SelectOnFocus; }
    void setSelectOnFocus(bool value) { m_SelectOnFocus = value; }
    // Suggestions for "autocomplete.html", one a line.
    [[nodiscard]] QString AutoCompleteList() const { return m_AutoCompleteList; }
    void setAutoCompleteList(const QString& value);
    [[nodiscard]] bool HideBorder() const { return m_HideBorder; }
    void setHideBorder(bool value) { m_HideBorder = value; }
    [[nodiscard]] bool AutoComplete() const { return m_AutoComplete; }
    void setAutoComplete(bool value) { m_AutoComplete = value; }

    [[nodiscard]] platform::web::WebBrowser* WBTextBox() const { return browser(); }
    [[nodiscard]] QTimer* tmrFocus() { return focusTimer(); }
    // The page loaded by the last UserControlInitialize.
    [[nodiscard]] QString PageName() const { return page_; }

Q_SIGNALS:
    void KeyDown(std::int32_t nKeyCode, bool CtrlKey);
    void KeyUp(std::int32_t nKeyCode, bool CtrlKey);
    void Change();

private:
    // Ctrl with M, N, O or L, and F5 with any modifier.
    [[nodiscard]] static bool isBlockedKey(int keyCode, bool ctrl);
    void tmrFocus_Timer() override;

    std::int32_t m_MaxLength = 0;
    QString m_AutoDisplayText;
    bool m_SelectOnFocus = false;
    QString m_AutoCompleteList;
    bool m_HideBorder = false;
    bool m_ShareText = false;
    bool m_AutoComplete = false;
    std::int32_t m_BackColor = 0;
    QString page_;
    std::optional<platform::web::HTMLElement> odocTextBox;
};
