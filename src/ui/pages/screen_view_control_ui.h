#pragma once

#include <QAbstractButton>

#include "screen/screen_frame.h"

namespace vantorix::ui {

// One frame of the keyboard's screen as a thumbnail on the Screen tab: the
// frame at its true size on black, framed in red when selected or under
// the pointer and in white otherwise. Checkable; the page keeps one checked.
class CScreenViewControlUI : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr char kClassName[] = "ScreenViewControl";
    static constexpr QRgb kSelectedBorder = 0xD20334;
    static constexpr QRgb kBorder = 0xFFFFFF;

    explicit CScreenViewControlUI(QWidget* parent = nullptr);

    void setFrame(const ScreenFrame& frame);
    const ScreenFrame& frame() const { return m_frame; }
    // 0xRRGGBB
    void SetPenColour(std::uint32_t rgb) { m_frame.setPen(PixelColour::fromWord(rgb)); }
    void SetBackgroundColour(std::uint32_t rgb);
    // With `draw` the cell takes the pen colour, else the background.
    void SetCell(bool draw, int row, int column);
    bool hovered() const { return m_hover; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    ScreenFrame m_frame;
    bool m_hover = false;
};

} // namespace vantorix::ui
