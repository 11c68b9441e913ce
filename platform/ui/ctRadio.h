#pragma once

#include <QRadioButton>
#include <QString>

// The option button: of the option buttons of one container exactly one is
// selected (Value True). Click is raised when the user clicks the button,
// also when it was selected already; setting Value in code raises nothing.
namespace platform::ui {

class ctRadio final : public QRadioButton {
    Q_OBJECT
public:
    explicit ctRadio(QWidget* parent = nullptr);
    explicit ctRadio(const QString& caption, QWidget* parent = nullptr);

    [[nodiscard]] QString Caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
    [[nodiscard]] bool Value() const { return isChecked(); }
    void setValue(bool value) { setChecked(value); }
    [[nodiscard]] bool Enabled() const { return isEnabled(); }

Q_SIGNALS:
    void Click();
};

} // namespace platform::ui
