#pragma once

#include <array>

#include "screen_frame.h"

namespace vantorix {

// The drawing window is at most this large at 96 DPI; its cells are a whole
// even number of pixels.
constexpr int kCanvasMaxWidth = 480;
constexpr int kCanvasMaxHeight = 270;

// The cell size of a width x height screen in the drawing window: the
// largest even number s with width * s <= 480 and height * s <= 270; 0 when
// even 2 does not fit.
int CanvasScale(int width, int height);

enum class ScreenTool { Eraser = 0, Pen = 1 };

// A cell of the canvas, or none.
struct CanvasCell {
    int row = -10;
    int column = -10;
    friend bool operator==(const CanvasCell&, const CanvasCell&) = default;
};
constexpr CanvasCell kNoCell{};

// What the drawing window edits: the current frame, the tool and pen size,
// the stroke in progress and one level of undo. A stroke is pressing,
// moving and releasing (or leaving); the window tells the page when one
// starts and ends.
class ScreenCanvas {
public:
    // The frame becomes the canvas and both undo snapshots; nothing to undo.
    void load(const ScreenFrame& frame);
    const ScreenFrame& frame() const { return m_frame; }

    ScreenTool tool() const { return m_tool; }
    void setTool(ScreenTool tool) { m_tool = tool; }
    int penSize() const { return m_penSize; }
    // At least 1 cell.
    void setPenSize(int cells) { m_penSize = cells < 1 ? 1 : cells; }
    void setPen(PixelColour colour) { m_frame.setPen(colour); }
    void setBackground(PixelColour colour) { m_frame.setBackground(colour); }

    // The button went down on `cell`: a stroke starts and the tool is
    // applied there.
    void beginStroke(CanvasCell cell);
    // The pointer moved to `cell` during a stroke: the tool is applied when
    // it is another cell than the last. False when nothing was applied.
    bool moveStroke(CanvasCell cell);
    // The button came up: the stroke ends and can be undone.
    void endStroke();
    // The pointer left the window: a stroke in progress ends as on release.
    // False when no stroke was in progress.
    bool leave();
    bool stroking() const { return m_stroking; }

    // The canvas goes back to what it was before the last stroke; only one
    // step. False when there is nothing to undo.
    bool undo();
    bool canUndo() const { return m_valid[1]; }

private:
    void apply(CanvasCell cell);
    void rotateSnapshots();

    ScreenFrame m_frame;
    ScreenTool m_tool = ScreenTool::Pen;
    int m_penSize = 1;
    CanvasCell m_last = kNoCell;
    bool m_stroking = false;
    std::array<ScreenFrame, 2> m_snapshots;
    std::array<bool, 2> m_valid{false, false};
};

} // namespace vantorix
