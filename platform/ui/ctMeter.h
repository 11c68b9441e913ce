#pragma once

#include <QColor>
#include <QWidget>
#include <cstdint>

// The progress meter: a flat bar filled in proportion to Value between Min
// and Max. A value outside the range is held at its nearer end, and a range
// with Max not above Min draws empty, so no setting order can fail.
namespace platform::ui {

class ctMeter final : public QWidget {
    Q_OBJECT
public:
    explicit ctMeter(QWidget* parent = nullptr);

    [[nodiscard]] std::int32_t Min() const { return min_; }
    void setMin(std::int32_t value);
    [[nodiscard]] std::int32_t Max() const { return max_; }
    void setMax(std::int32_t value);
    [[nodiscard]] std::int32_t Value() const { return value_; }
    void setValue(std::int32_t value);

    // The filled share, 0 … 1.
    [[nodiscard]] double fraction() const;

    [[nodiscard]] QColor BarColor() const { return bar_; }
    void setBarColor(const QColor& color);

    [[nodiscard]] QSize sizeHint() const override { return {200, 17}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::int32_t min_ = 0;
    std::int32_t max_ = 100;
    std::int32_t value_ = 0;
    QColor bar_{0xC1, 0x06, 0x06};
};

} // namespace platform::ui
