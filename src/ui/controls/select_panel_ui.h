#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

namespace vantorix::ui {

// A panel of key buttons that the user selects by dragging a rectangle over
// them (from any corner). When a drag ends, every key button in the panel is
// selected when it meets the rectangle and unselected otherwise, and
// "click_select_end" is sent. A press and release without a move changes
// nothing. No rubber band is drawn.
class CSelectPanelUI : public QWidget {
    Q_OBJECT
public:
    static constexpr char kClassName[] = "SelectPanel";
    static constexpr char kSelectEndNotification[] = "click_select_end";

    explicit CSelectPanelUI(QWidget* parent = nullptr);

    QRect selectionRect() const { return m_selection; }

Q_SIGNALS:
    void notification(const QString& type, qint64 wParam, qint64 lParam);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applySelection();

    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_start;
    QPoint m_current;
    QRect m_selection;
};

} // namespace vantorix::ui
