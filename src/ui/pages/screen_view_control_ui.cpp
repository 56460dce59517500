/*
 * Draws one screen frame as a checkable thumbnail. The setters change the held ScreenFrame and
 * schedule a repaint. paintEvent builds an RGB image from the frame's cells, scales it into the
 * control inside a one-cell margin on black, and draws a one-pixel rounded border. The border's
 * colour follows the checked state and the hover state, which the enter and leave events track.
 */
#include "screen_view_control_ui.h"

#include <QImage>
#include <QPainter>

namespace vantorix::ui {

CScreenViewControlUI::CScreenViewControlUI(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void CScreenViewControlUI::setFrame(const ScreenFrame& frame)
{
    m_frame = frame;
    // The size hint follows the frame's size, so the layout is told it may have changed.
    updateGeometry();
    update();
}

void CScreenViewControlUI::SetBackgroundColour(std::uint32_t rgb)
{
    m_frame.setBackground(PixelColour::fromWord(rgb));
    update();
}

void CScreenViewControlUI::SetCell(bool draw, int row, int column)
{
    // Clearing a cell writes the background colour with its flag false; drawing goes through the
    // frame's own paint.
    if (draw)
        m_frame.paint(row, column);
    else
        m_frame.setCell(row, column, {m_frame.background(), false});
    update();
}

QSize CScreenViewControlUI::sizeHint() const
{
    // The frame at its size with a one-cell black margin around it.
    return {m_frame.width() + 2, m_frame.height() + 2};
}

void CScreenViewControlUI::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const int columns = m_frame.width();
    const int rows = m_frame.height();
    // An empty frame leaves only the black fill and the border.
    if (columns > 0 && rows > 0) {
        QImage image(columns, rows, QImage::Format_RGB32);
        for (int row = 0; row < rows; ++row) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
            for (int column = 0; column < columns; ++column) {
                const PixelColour colour = m_frame.cell(row, column).colour;
                line[column] = qRgb(colour.red, colour.green, colour.blue);
            }
        }
        // One cell of margin at the control's scale, as the frame is laid out.
        const double scale = static_cast<double>(width()) / (columns + 2);
        // The scale comes from the width alone. A frame 30 columns wide in a 64-pixel control
        // gives 64 / 32 = 2, so the image spans 2 to 62 across, and the rows use the same scale.
        painter.drawImage(QRectF(scale, scale, columns * scale, rows * scale), image);
    }
    const bool marked = isChecked() || m_hover;
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor::fromRgb(marked ? kSelectedBorder : kBorder));
    painter.setBrush(Qt::NoBrush);
    // The rect is shrunk by one pixel on the right and bottom, so the one-pixel pen stays inside
    // the widget.
    painter.drawRoundedRect(rect().adjusted(0, 0, -1, -1), 1, 1);
}

void CScreenViewControlUI::enterEvent(QEnterEvent*)
{
    m_hover = true;
    update();
}

void CScreenViewControlUI::leaveEvent(QEvent*)
{
    m_hover = false;
    update();
}

} // namespace vantorix::ui
