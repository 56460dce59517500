/*
 * Holds one frame being drawn on and a single step of undo. Strokes paint or erase cells. Each
 * finished stroke rotates two snapshots, so that the first holds the frame before that stroke and
 * the second the frame after it. beginStroke opens a stroke, moveStroke extends it, and endStroke
 * or leave closes it.
 */
#include "screen_canvas.h"

namespace vantorix {

int CanvasScale(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    int scale = 0;
    // Only even sizes are tried: a 60 x 30 screen fits up to 8 (480 x 240), while 240 x 135 stops
    // at 2.
    for (int s = 2; width * s <= kCanvasMaxWidth && height * s <= kCanvasMaxHeight; s += 2)
        scale = s;
    return scale;
}

void ScreenCanvas::load(const ScreenFrame& frame)
{
    m_frame = frame;
    m_snapshots = {frame, frame};
    m_valid = {false, false};
    m_stroking = false;
    m_last = kNoCell;
}

void ScreenCanvas::apply(CanvasCell cell)
{
    // The pen-size square from the cell down and right, clipped to the screen.
    for (int row = cell.row; row < cell.row + m_penSize; ++row)
        for (int column = cell.column; column < cell.column + m_penSize; ++column) {
            if (m_tool == ScreenTool::Pen)
                m_frame.paint(row, column);
            else
                m_frame.erase(row, column);
        }
}

void ScreenCanvas::beginStroke(CanvasCell cell)
{
    m_valid = {true, true};
    m_stroking = true;
    m_last = cell;
    apply(cell);
}

bool ScreenCanvas::moveStroke(CanvasCell cell)
{
    // Outside a stroke, or on the cell last applied, nothing happens, so the tool is applied once
    // for each cell entered.
    if (!m_stroking || cell == m_last)
        return false;
    m_last = cell;
    apply(cell);
    return true;
}

void ScreenCanvas::rotateSnapshots()
{
    m_snapshots[0] = m_snapshots[1];
    m_snapshots[1] = m_frame;
    m_valid = {false, true};
}

void ScreenCanvas::endStroke()
{
    rotateSnapshots();
    m_stroking = false;
    m_last = kNoCell;
}

bool ScreenCanvas::leave()
{
    if (!m_stroking)
        return false;
    if (m_valid[0])
        rotateSnapshots();
    m_stroking = false;
    m_last = kNoCell;
    return true;
}

bool ScreenCanvas::undo()
{
    if (!m_valid[1])
        return false;
    // The frame's colours stay as they are now; only the cells go back.
    const PixelColour pen = m_frame.pen();
    const PixelColour background = m_frame.background();
    m_frame = m_snapshots[0];
    m_frame.setPen(pen);
    // setBackground also recolours the restored cells that are not drawn, which still carry the
    // background of the snapshot.
    m_frame.setBackground(background);
    m_snapshots[1] = m_snapshots[0];
    m_valid[1] = false;
    return true;
}

} // namespace vantorix
