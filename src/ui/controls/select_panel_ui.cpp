/*
 * Tracks a left-button drag over the panel. A press records the start, each move while pressed
 * marks a drag and rebuilds the selection rectangle, and a release after a move selects key
 * buttons by intersection and sends the end notification. paintEvent only draws the style sheet
 * background.
 */
#include "select_panel_ui.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

#include "device_key_button_ui.h"

namespace vantorix::ui {

CSelectPanelUI::CSelectPanelUI(QWidget* parent) : QWidget(parent) {}

void CSelectPanelUI::mousePressEvent(QMouseEvent* event)
{
    // Disabled panels and other buttons go to QWidget and start nothing.
    if (!isEnabled() || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_start = event->position().toPoint();
}

void CSelectPanelUI::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Any move while pressed counts as a drag, even one of a single pixel.
    m_dragging = true;
    m_current = event->position().toPoint();
    // The rectangle spanned by both points, whichever way the drag goes.
    m_selection = QRect(QPoint(std::min(m_start.x(), m_current.x()), std::min(m_start.y(), m_current.y())),
                        QPoint(std::max(m_start.x(), m_current.x()), std::max(m_start.y(), m_current.y())));
}

void CSelectPanelUI::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    // A press and release with no move leaves the keys and the rectangle from any earlier drag as
    // they were.
    if (!m_dragging)
        return;
    m_dragging = false;
    m_start = m_current;
    applySelection();
    update();
    Q_EMIT notification(QString::fromLatin1(kSelectEndNotification), 0, 0);
}

void CSelectPanelUI::applySelection()
{
    // findChildren searches all descendants, so keys in nested containers count too. Each key's
    // position is mapped into panel coordinates so it can be compared with the rectangle.
    for (CDeviceKeyButtonUI* key : findChildren<CDeviceKeyButtonUI*>()) {
        const QRect area(key->mapTo(this, QPoint(0, 0)), key->size());
        key->setSelected(area.intersects(m_selection));
    }
}

void CSelectPanelUI::paintEvent(QPaintEvent*)
{
    // Plain QWidget subclasses draw their style sheet background only when asked.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

} // namespace vantorix::ui
