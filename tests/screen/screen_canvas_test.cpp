/*
 * Tests the canvas that sits between the editor and a ScreenFrame: how large each cell can be
 * drawn, and how strokes, the pen square, the eraser, undo and background changes act on the
 * loaded frame. Each canvas test loads a frame first, then drives a stroke with beginStroke,
 * optional moveStroke calls and endStroke or leave, and reads the result back through frame().
 * drawnCells lists the cells marked drawn in row-major order so they can be compared with an
 * expected list.
 */
#include <gtest/gtest.h>

#include "screen/screen_canvas.h"

using namespace vantorix;

namespace {

TEST(CanvasScale, LargestEvenCellThatFits)
{
    struct Row {
        int width;
        int height;
        int scale;
    };
    // The table bears out a bound of 480 x 270: for 10 x 10 the height allows 27, and the largest
    // even value not above that is 26, giving 260 x 260. A zero side gives 0 rather than dividing
    // by zero.
    const Row rows[] = {
        {80, 40, 6},   // 480 x 240
        {128, 64, 2},  // 256 x 128; 4 would be 512 wide
        {160, 80, 2},
        {240, 135, 2}, // 480 x 270 exactly
        {241, 10, 0},  // even 2 does not fit
        {10, 10, 26},
        {0, 10, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CanvasScale(row.width, row.height), row.scale) << row.width << "x" << row.height;
}

// Cells are listed row by row and left to right, so the expected lists below are written in that
// order.
std::vector<CanvasCell> drawnCells(const ScreenFrame& frame)
{
    std::vector<CanvasCell> cells;
    for (int r = 0; r < frame.height(); ++r)
        for (int c = 0; c < frame.width(); ++c)
            if (frame.cell(r, c).drawn)
                cells.push_back({r, c});
    return cells;
}

TEST(ScreenCanvas, PenSquareIsClippedToTheScreen)
{
    struct Row {
        CanvasCell at;
        std::vector<CanvasCell> painted;
    };
    // A pen of size 3 paints a square running down and right from the pressed cell, and whatever
    // falls off the 8 x 4 screen is dropped.
    const Row rows[] = {
        {{0, 7}, {{0, 7}, {1, 7}, {2, 7}}},                                            // last column
        {{3, 0}, {{3, 0}, {3, 1}, {3, 2}}},                                            // last row
        {{3, 7}, {{3, 7}}},                                                            // corner
        {{1, 1}, {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 2}, {3, 3}}},
    };
    for (const Row& row : rows) {
        ScreenCanvas canvas;
        canvas.load(ScreenFrame(8, 4));
        canvas.setPenSize(3);
        canvas.setPen({9, 8, 7});
        canvas.beginStroke(row.at);
        canvas.endStroke();
        EXPECT_EQ(drawnCells(canvas.frame()), row.painted) << row.at.row << "," << row.at.column;
        for (const CanvasCell& cell : row.painted)
            EXPECT_EQ(canvas.frame().cell(cell.row, cell.column).colour, (PixelColour{9, 8, 7}));
    }
}

TEST(ScreenCanvas, EraserClearsOnlyDrawnCells)
{
    ScreenFrame frame(4, 2, {1, 1, 1});
    frame.setCell(0, 0, {{5, 5, 5}, true});
    frame.setCell(1, 1, {{2, 2, 2}, false}); // background in an old colour: left alone
    ScreenCanvas canvas;
    canvas.load(frame);
    canvas.setTool(ScreenTool::Eraser);
    canvas.setPenSize(2);
    // A size-2 eraser at (0, 0) covers (0, 0), (0, 1), (1, 0) and (1, 1); only the drawn cell
    // among them changes, to the frame's background.
    canvas.beginStroke({0, 0});
    canvas.endStroke();
    EXPECT_EQ(canvas.frame().cell(0, 0), (ScreenCell{{1, 1, 1}, false}));
    EXPECT_EQ(canvas.frame().cell(1, 1), (ScreenCell{{2, 2, 2}, false}));
}

TEST(ScreenCanvas, OneLevelOfUndo)
{
    ScreenCanvas canvas;
    canvas.load(ScreenFrame(8, 4));
    EXPECT_FALSE(canvas.canUndo());
    EXPECT_FALSE(canvas.undo());

    canvas.beginStroke({0, 0});
    // Moving onto a new cell reports a change; moving onto the cell already under the stroke
    // reports none.
    EXPECT_TRUE(canvas.moveStroke({0, 1}));
    EXPECT_FALSE(canvas.moveStroke({0, 1})); // the same cell again
    canvas.endStroke();
    const ScreenFrame afterFirst = canvas.frame();
    canvas.beginStroke({2, 2});
    canvas.endStroke();
    ASSERT_TRUE(canvas.canUndo());

    EXPECT_TRUE(canvas.undo());
    EXPECT_TRUE(canvas.frame().sameCells(afterFirst));
    // Only the last stroke can be undone; a second undo in a row finds nothing and leaves the
    // frame as it is.
    EXPECT_FALSE(canvas.undo());
    EXPECT_TRUE(canvas.frame().sameCells(afterFirst));

    // Loading a frame leaves nothing to undo.
    canvas.beginStroke({3, 3});
    canvas.endStroke();
    canvas.load(ScreenFrame(8, 4));
    EXPECT_FALSE(canvas.undo());
}

TEST(ScreenCanvas, LeavingEndsTheStrokeAsARelease)
{
    ScreenCanvas canvas;
    canvas.load(ScreenFrame(8, 4));
    EXPECT_FALSE(canvas.leave());
    canvas.beginStroke({1, 1});
    // Leaving during a stroke ends it as a release would, so later moves paint nothing and the
    // stroke is one undo step.
    EXPECT_TRUE(canvas.leave());
    EXPECT_FALSE(canvas.stroking());
    EXPECT_FALSE(canvas.moveStroke({1, 2}));
    EXPECT_TRUE(canvas.undo());
    EXPECT_TRUE(drawnCells(canvas.frame()).empty());
}

TEST(ScreenCanvas, BackgroundRecolourKeepsDrawnCells)
{
    ScreenCanvas canvas;
    canvas.load(ScreenFrame(8, 4, kWhite));
    canvas.setPen({200, 0, 0});
    canvas.beginStroke({0, 0});
    canvas.endStroke();
    // Only cells not drawn take the new background; the painted cell keeps the pen colour and
    // stays drawn.
    canvas.setBackground({0, 0, 90});
    EXPECT_EQ(canvas.frame().cell(0, 0), (ScreenCell{{200, 0, 0}, true}));
    EXPECT_EQ(canvas.frame().cell(3, 7), (ScreenCell{{0, 0, 90}, false}));
}

} // namespace
