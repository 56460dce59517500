#pragma once

#include <QColor>
#include <QProgressBar>

namespace vantorix::ui {

// A progress shown as a ring: a disc in the background colour, a pie from
// the bottom going clockwise in the foreground colour, and an inner disc
// that leaves the ring.
class CCircleProgressUI : public QProgressBar {
    Q_OBJECT
    Q_PROPERTY(QColor bkcolor READ backgroundColour WRITE setBackgroundColour)
    Q_PROPERTY(QColor forecolor READ foregroundColour WRITE setForegroundColour)
    Q_PROPERTY(QColor innercolor READ innerColour WRITE setInnerColour)
public:
    static constexpr char kClassName[] = "CircleProgress";
    static constexpr int kRingWidth = 10;

    explicit CCircleProgressUI(QWidget* parent = nullptr);

    // value / (maximum - minimum) of a full turn, in whole degrees, 0..360;
    // 0 for an empty range.
    static int SweepDegrees(int minimum, int maximum, int value);
    int sweepDegrees() const { return SweepDegrees(minimum(), maximum(), value()); }

    QColor backgroundColour() const { return m_background; }
    void setBackgroundColour(const QColor& colour);
    QColor foregroundColour() const { return m_foreground; }
    void setForegroundColour(const QColor& colour);
    QColor innerColour() const { return m_inner; }
    void setInnerColour(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_background{0x2a, 0x2e, 0x38};
    QColor m_foreground{0x19, 0xd3, 0xff};
    QColor m_inner{Qt::white};
};

} // namespace vantorix::ui
