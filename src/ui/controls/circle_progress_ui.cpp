/*
 * Draws a QProgressBar's value as a ring: a full disc, then a clockwise pie for the filled share,
 * then a smaller disc on top that hollows out the middle. SweepDegrees turns minimum, maximum and
 * value into the pie's angle, and each colour setter repaints.
 */
#include "circle_progress_ui.h"

#include <algorithm>

#include <QPainter>

#include "ui/kit/dpi_scaler.h"

namespace vantorix::ui {

CCircleProgressUI::CCircleProgressUI(QWidget* parent) : QProgressBar(parent)
{
    setTextVisible(false);
}

int CCircleProgressUI::SweepDegrees(int minimum, int maximum, int value)
{
    // The sum is done in long long so that value * 360 cannot overflow int. For example, minimum
    // 0, maximum 200 and value 50 give 50 * 360 / 200 = 90 degrees.
    const long long range = static_cast<long long>(maximum) - minimum;
    // An empty range has no meaningful share; it used to divide by zero.
    if (range <= 0)
        return 0;
    const long long degrees = static_cast<long long>(value) * 360 / range;
    // A value past the range would give more than 360 or less than 0, so the result is held to one
    // full turn.
    return static_cast<int>(std::clamp<long long>(degrees, 0, 360));
}

void CCircleProgressUI::setBackgroundColour(const QColor& colour)
{
    m_background = colour;
    update();
}

void CCircleProgressUI::setForegroundColour(const QColor& colour)
{
    m_foreground = colour;
    update();
}

void CCircleProgressUI::setInnerColour(const QColor& colour)
{
    m_inner = colour;
    update();
}

void CCircleProgressUI::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    painter.setBrush(m_background);
    painter.drawEllipse(area);

    // Starts at the bottom and runs clockwise (Qt counts angles the other way).
    constexpr int kStartDegrees = -90;
    painter.setBrush(m_foreground);
    // Qt measures angles in sixteenths of a degree, and a negative span runs clockwise.
    painter.drawPie(area, kStartDegrees * 16, -sweepDegrees() * 16);

    // The inset is kRingWidth times DpiScaler::scaleOf for this widget, and it sets the width of
    // the ring that shows.
    const double inset = kRingWidth * DpiScaler::scaleOf(this);
    painter.setBrush(m_inner);
    painter.drawEllipse(area.adjusted(inset, inset, -inset, -inset));
}

} // namespace vantorix::ui
