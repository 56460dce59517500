#pragma once

#include <array>
#include <span>

#include <QColor>
#include <QLabel>

namespace vantorix::ui {

// The level display of the audio lighting: one one-pixel bar every second
// pixel for each of its 500 values (while there is width), rising from the
// bottom by value * height / 8192 over the background colour. The bars take
// the skin's accent rather than black, which a dark skin would swallow.
class CAudioRecordUI : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QColor bkcolor READ backgroundColour WRITE setBackgroundColour)
    Q_PROPERTY(QColor barcolor READ barColour WRITE setBarColour)
public:
    static constexpr char kClassName[] = "AudioRecord";
    static constexpr int kValues = 500;
    static constexpr int kFullScale = 8192;
    static constexpr int kBarStep = 2; // pixels from one bar to the next

    explicit CAudioRecordUI(QWidget* parent = nullptr);

    // Takes up to kValues values; the rest keep theirs.
    void setValues(std::span<const int> values);
    const std::array<int, kValues>& values() const { return m_values; }

    // The first row of a bar of `value` in a control `height` pixels high
    // whose top is `top` (values above full scale reach above the top).
    static int BarTop(int value, int top, int height) { return top + height - value * height / kFullScale; }

    QColor backgroundColour() const { return m_background; }
    void setBackgroundColour(const QColor& colour);
    QColor barColour() const { return m_bar; }
    void setBarColour(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<int, kValues> m_values{};
    QColor m_background{0x10, 0x13, 0x1a};
    QColor m_bar{0x19, 0xc3, 0xff};
};

} // namespace vantorix::ui
