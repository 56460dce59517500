/*
 * Stores a frame's cells row-major, with one inversion mark per cell in a parallel vector of the
 * same size. Every writer checks contains first, so positions outside the frame change nothing.
 */
#include "screen_frame.h"

namespace vantorix {

ScreenFrame::ScreenFrame(int width, int height, PixelColour background)
    : m_width(width > 0 ? width : 0),
      m_height(height > 0 ? height : 0),
      m_cells(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), ScreenCell{background, false}),
      m_marks(m_cells.size(), 0),
      m_background(background)
{
}

void ScreenFrame::setCell(int row, int column, ScreenCell cell)
{
    if (contains(row, column))
        m_cells[index(row, column)] = cell;
}

void ScreenFrame::paint(int row, int column)
{
    if (!contains(row, column))
        return;
    m_cells[index(row, column)] = {m_pen, true};
    m_marks[index(row, column)] = 1;
}

void ScreenFrame::erase(int row, int column)
{
    if (!contains(row, column))
        return;
    ScreenCell& cell = m_cells[index(row, column)];
    // Background cells and the inversion mark are left as they are.
    if (cell.drawn)
        cell = {m_background, false};
}

void ScreenFrame::setBackground(PixelColour colour)
{
    m_background = colour;
    for (ScreenCell& cell : m_cells)
        if (!cell.drawn)
            cell.colour = colour;
}

void ScreenFrame::clear()
{
    // The inversion marks are not reset.
    for (ScreenCell& cell : m_cells)
        cell = {m_background, false};
}

void ScreenFrame::toggleInversion()
{
    for (std::uint8_t& mark : m_marks)
        mark ^= 1;
}

} // namespace vantorix
