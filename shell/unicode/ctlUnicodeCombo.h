#pragma once

#include "shell/unicode/UnicodeControl.h"

#include <cstdint>

// The list of Unicode entries: the selection list "searchText" of
// "combobox.html". Each entry has a visible text and a hidden text, its
// cargo (the option's value); entries are indexed from 0, the selected index
// is -1 when none is selected. Indexes outside the entries read as empty and
// write nothing.
class ctlUnicodeCombo final : public UnicodeControl {
    Q_OBJECT

public:
    explicit ctlUnicodeCombo(QWidget* parent = nullptr);

    void UserControlInitialize();

    [[nodiscard]] std::int32_t ListIndex();
    void setListIndex(std::int32_t value);
    [[nodiscard]] QString ListCargo(std::int32_t nIndex);
    void setListCargo(std::int32_t nIndex, const QString& value);
    [[nodiscard]] QString ListText(std::int32_t nIndex);
    void setListText(std::int32_t nIndex, const QString& value);
    void ClearList();
    std::int32_t AddItem(const QString& sItem);
    void RemoveItem(std::int32_t nIndex);
    // The list's enabled state (named apart from QWidget::setEnabled).
    [[nodiscard]] bool Enabled();
    void SetEnabled(bool value);
    [[nodiscard]] std::int32_t ListCount();
    void Sort();
    [[nodiscard]] std::int32_t Style() const { return m_Style; }
    void setStyle(std::int32_t value) { m_Style = value; }
    void SetSuperfocus();
    [[nodiscard]] std::int32_t ForeColor() const { return m_ForeColor; }
    void setForeColor(std::int32_t value);
    [[nodiscard]] QString Text();
    void setText(const QString& value);
    [[nodiscard]] std::int32_t NoOfRows() const { return m_NoOfRows; }
    void setNoOfRows(std::int32_t value) { m_NoOfRows = value; }
    [[nodiscard]] bool IsSelected(std::int32_t nIndex);

    [[nodiscard]] platform::web::WebBrowser* WebBrowser1() const { return browser(); }
    [[nodiscard]] QTimer* tmrFocus() { return focusTimer(); }

Q_SIGNALS:
    void KeyDown(std::int16_t KeyCode, bool Shift);
    void KeyUp(std::int16_t KeyCode, bool Shift);
    void MouseMove();
    void DoubleClick();
    void Change(std::int32_t nIndex);

private:
    [[nodiscard]] static bool isBlockedKeyDown(int keyCode, bool ctrl);
    [[nodiscard]] static bool isBlockedKeyUp(int keyCode, bool ctrl);
    [[nodiscard]] bool inList(std::int32_t nIndex);
    void tmrFocus_Timer() override;

    std::int32_t m_Style = 0;
    std::int32_t m_NoOfRows = 0;
    std::int32_t m_ForeColor = 0;
    QString keptText_;
    std::optional<platform::web::HTMLElement> odocCombo;
};
