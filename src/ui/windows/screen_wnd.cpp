/*
 * Paints a ScreenCanvas's frame as an enlarged grid and turns left-button press, drag and release
 * into canvas strokes. The setters forward to the canvas, then repaint or reset the cursor. load
 * and setScale recompute the fixed size from the frame, CanvasScale and the DPI. Painting and
 * hit-testing both read the cell size back from the widget's height, so they agree with the size
 * that was set. strokeStarted and strokeEnded bracket each stroke, including one ended by the
 * pointer leaving the widget.
 */
#include "screen_wnd.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include "ui/kit/dpi_scaler.h"

namespace vantorix::ui {
namespace {

QColor colourOf(PixelColour colour)
{
    return QColor(colour.red, colour.green, colour.blue);
}

} // namespace

ScreenWnd::ScreenWnd(QWidget* parent) : QWidget(parent)
{
    setObjectName(QLatin1String(kWindowName));
    setMouseTracking(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    showCursor();
}

void ScreenWnd::load(const ScreenFrame& frame)
{
    m_canvas.load(frame);
    applySize();
    update();
}

void ScreenWnd::setTool(ScreenTool tool)
{
    m_canvas.setTool(tool);
    showCursor();
}

void ScreenWnd::setBackground(PixelColour colour)
{
    m_canvas.setBackground(colour);
    update();
}

bool ScreenWnd::undo()
{
    if (!m_canvas.undo())
        return false;
    update();
    return true;
}

void ScreenWnd::setScale(int dpi)
{
    // Invalid DPI values are replaced by AcceptedDpi, so m_dpi only holds an accepted value.
    m_dpi = AcceptedDpi(dpi, kDpiErrorLine);
    applySize();
    update();
}

void ScreenWnd::applySize()
{
    const ScreenFrame& frame = m_canvas.frame();
    // Scales the canvas cell by dpi / kBaseDpi with integer division. With kBaseDpi at 96 and a
    // CanvasScale of 10, 144 DPI gives 15 px and 72 DPI gives 720 / 96 = 7 px.
    const int cell = CanvasScale(frame.width(), frame.height()) * m_dpi / kBaseDpi;
    setFixedSize(frame.width() * cell, frame.height() * cell);
}

int ScreenWnd::cellSize() const
{
    const int rows = m_canvas.frame().height();
    // A frame with no rows gives 0, which cellAt and paintEvent both treat as nothing to hit or
    // draw.
    return rows > 0 ? height() / rows : 0;
}

void ScreenWnd::showCursor()
{
    // A fine cross to place the pen; an open hand to wipe cells away.
    setCursor(m_canvas.tool() == ScreenTool::Pen ? Qt::CrossCursor : Qt::OpenHandCursor);
}

CanvasCell ScreenWnd::cellAt(const QPoint& point) const
{
    const int cell = cellSize();
    // Avoids dividing by zero when no frame is loaded.
    if (cell <= 0)
        return kNoCell;
    return {point.y() / cell, point.x() / cell};
}

void ScreenWnd::paintEvent(QPaintEvent*)
{
    const ScreenFrame& frame = m_canvas.frame();
    const int cell = cellSize();
    // Drawn off screen and copied in one step, so a stroke never flickers.
    QPixmap buffer(size());
    // The background fill shows through every cell not drawn and through the one-pixel gaps.
    buffer.fill(colourOf(frame.background()));
    QPainter painter(&buffer);
    if (cell > 0) {
        painter.setPen(QPen(QColor::fromRgb(kGridColour), 1));
        // Uses <= so the closing right and bottom lines are drawn too.
        for (int column = 0; column <= frame.width(); ++column)
            painter.drawLine(column * cell, 0, column * cell, frame.height() * cell);
        for (int row = 0; row <= frame.height(); ++row)
            painter.drawLine(0, row * cell, frame.width() * cell, row * cell);
        for (int row = 0; row < frame.height(); ++row)
            for (int column = 0; column < frame.width(); ++column) {
                const ScreenCell& c = frame.cell(row, column);
                if (c.drawn)
                    painter.fillRect(column * cell + 1, row * cell + 1, cell - 1, cell - 1, colourOf(c.colour));
            }
    }
    painter.end();
    QPainter(this).drawPixmap(0, 0, buffer);
}

void ScreenWnd::mousePressEvent(QMouseEvent* event)
{
    // A second press while a stroke is running is ignored, so start and end signals stay paired.
    if (event->button() != Qt::LeftButton || m_canvas.stroking())
        return;
    // Emitted before the canvas changes, so the page hears of the stroke before any cell is drawn.
    emit strokeStarted();
    m_canvas.beginStroke(cellAt(event->position().toPoint()));
    update();
}

void ScreenWnd::mouseMoveEvent(QMouseEvent* event)
{
    // moveStroke reports whether anything changed, so repaints happen only when the stroke
    // actually moves.
    if (m_canvas.moveStroke(cellAt(event->position().toPoint())))
        update();
}

void ScreenWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_canvas.stroking())
        return;
    m_canvas.endStroke();
    emit strokeEnded();
}

void ScreenWnd::leaveEvent(QEvent*)
{
    // leave() returns true only when it ended a running stroke, which then gets its strokeEnded
    // like a release.
    if (m_canvas.leave())
        emit strokeEnded();
}

} // namespace vantorix::ui
