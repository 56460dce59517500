#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

namespace vantorix::ui {

// A colour palette: a field of hues (left to right) and saturations (full at
// the top, none at the bottom), and below it a bar of values (dark to
// bright) for the hue and saturation chosen. The selection is an ARGB word;
// setColour shows one exactly and raises nothing. When the user lets go of
// the field or the bar, "colorchanged" is raised with the new colour as
// wParam; dragging only moves the marks.
class CColorPalletUI : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int barHeight READ barHeight WRITE setBarHeight)
public:
    static constexpr int kGap = 6; // between the field and the bar

    explicit CColorPalletUI(QWidget* parent = nullptr);

    quint32 colour() const { return m_colour; }
    void setColour(quint32 argb);

    int barHeight() const { return m_barHeight; }
    void setBarHeight(int height);

    QRect fieldRect() const;
    QRect barRect() const;

    QSize sizeHint() const override { return {240, 140}; }

Q_SIGNALS:
    void notification(const QString& type, qint64 wParam, qint64 lParam);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Drag { None, Field, Bar };
    void pick(QPoint at);
    void updateColour();

    quint32 m_colour = 0xFFFF0000u;
    int m_hue = 0;          // 0..359
    int m_saturation = 255; // 0..255
    int m_value = 255;      // 0..255
    int m_barHeight = 12;
    Drag m_drag = Drag::None;
    QImage m_field; // the hue and saturation field, drawn again on resize
};

} // namespace vantorix::ui
