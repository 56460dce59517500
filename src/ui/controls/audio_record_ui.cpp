/*
 * Paints the audio level display: values are kept in a fixed array and drawn as one-pixel bars
 * rising from the bottom edge, and each setter schedules a repaint.
 */
#include "audio_record_ui.h"

#include <algorithm>

#include <QPainter>

namespace vantorix::ui {

// The starting values rise 0, 1, …, 255 over the first 256 bars; the rest are zero.
CAudioRecordUI::CAudioRecordUI(QWidget* parent) : QLabel(parent)
{
    // A ramp until the first data arrives, so the control is seen to work.
    for (int i = 0; i < kValues; ++i)
        m_values[static_cast<std::size_t>(i)] = i < 256 ? i : 0;
}

void CAudioRecordUI::setValues(std::span<const int> values)
{
    std::copy_n(values.begin(), std::min<std::size_t>(values.size(), kValues), m_values.begin());
    update();
}

void CAudioRecordUI::setBackgroundColour(const QColor& colour)
{
    m_background = colour;
    update();
}

void CAudioRecordUI::setBarColour(const QColor& colour)
{
    m_bar = colour;
    update();
}

void CAudioRecordUI::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = rect();
    painter.fillRect(area, m_background);
    const int height = area.height();
    const int bottom = area.top() + height - 1;
    for (int i = 0; i < kValues && kBarStep * i < area.width(); ++i) {
        // The clamp stops values above full scale at the first row. For example, value 8192 at any
        // height gives area.top(). Value 0 (or any negative value) gives a top past the bottom, so
        // nothing is drawn.
        const int top = std::max(BarTop(m_values[static_cast<std::size_t>(i)], area.top(), height), area.top());
        if (top <= bottom)
            painter.fillRect(QRect(area.left() + kBarStep * i, top, 1, bottom - top + 1), m_bar);
    }
}

} // namespace vantorix::ui
