#pragma once

#include <QCheckBox>
#include <QString>

// The check box of the program's dialogs: a caption in the dialogs' grey
// Calibri text on a transparent background, Value True when ticked. Click is
// raised when the user ticks or clears it, not when code sets Value.
namespace platform::ui {

class ctCheck final : public QCheckBox {
    Q_OBJECT
public:
    explicit ctCheck(QWidget* parent = nullptr);
    explicit ctCheck(const QString& caption, QWidget* parent = nullptr);

    [[nodiscard]] QString Caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
    [[nodiscard]] bool Value() const { return isChecked(); }
    void setValue(bool value) { setChecked(value); }

Q_SIGNALS:
    void Click();
};

} // namespace platform::ui
