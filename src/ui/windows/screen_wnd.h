#pragma once

#include <QWidget>

#include "screen/screen_canvas.h"

namespace vantorix::ui {

// The drawing window of the keyboard's screen: the current frame enlarged
// as a grid of cells, painted with the pen or cleared with the eraser. A
// child of the keyboard's page. It tells the page when a stroke starts
// (strokeStarted, the message 1012) and ends (strokeEnded, 1013); the page
// then offers undo and copies the canvas into the frame's thumbnail.
class ScreenWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr char kWindowName[] = "ScreenWnd";
    static constexpr char kDpiErrorLine[] = "SET_WND DPI SET ERROR";
    static constexpr QRgb kGridColour = 0x323232;

    explicit ScreenWnd(QWidget* parent = nullptr);

    // The frame to edit: the canvas and the undo snapshots take it, and
    // the window takes its size (cells of CanvasScale pixels at 96 DPI).
    void load(const ScreenFrame& frame);
    const ScreenFrame& frame() const { return m_canvas.frame(); }
    ScreenCanvas& canvas() { return m_canvas; }

    void setTool(ScreenTool tool);
    void setPenSize(int cells) { m_canvas.setPenSize(cells); }
    void setPen(PixelColour colour) { m_canvas.setPen(colour); }
    // Cells not drawn take the colour.
    void setBackground(PixelColour colour);
    // The last stroke undone; false when there is nothing to undo.
    bool undo();

    // 48, 72, 96, 120, 144, 168 or 192; anything else is taken as 96 (and
    // the debug line written).
    void setScale(int dpi);
    int scale() const { return m_dpi; }
    // Pixels per cell as shown: the window's height over the rows.
    int cellSize() const;

Q_SIGNALS:
    void strokeStarted();
    void strokeEnded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    CanvasCell cellAt(const QPoint& point) const;
    void applySize();
    void showCursor();

    ScreenCanvas m_canvas;
    int m_dpi = 96;
};

} // namespace vantorix::ui
