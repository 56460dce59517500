/*
 * Keeps a hosted widget over this control's rectangle. placeHosted maps the control's top-left to
 * the screen, and then into the hosted widget's parent when it is not a window, before setting its
 * geometry and visibility. This runs on show, move and resize, and when any ancestor moves or
 * resizes, which an event filter on every ancestor reports. watchAncestors rebuilds that filter
 * list when the parent changes.
 */
#include "wnd_ui.h"

#include <QEvent>

namespace vantorix::ui {

CWndUI::CWndUI(QWidget* parent) : QWidget(parent)
{
    watchAncestors();
}

void CWndUI::setHostedWindow(QWidget* window)
{
    m_hosted = window;
    // A separate window is shown without taking activation from the window that holds the control.
    if (m_hosted && m_hosted->isWindow())
        m_hosted->setAttribute(Qt::WA_ShowWithoutActivating);
    placeHosted();
}

void CWndUI::watchAncestors()
{
    // Old filters are removed first so a reparented control stops listening to former ancestors;
    // QPointer skips those already destroyed.
    for (const QPointer<QWidget>& watched : m_watched) {
        if (watched)
            watched->removeEventFilter(this);
    }
    m_watched.clear();
    // Moving any ancestor (the window itself included) moves this control.
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        ancestor->installEventFilter(this);
        m_watched.append(ancestor);
    }
}

void CWndUI::placeHosted()
{
    if (!m_hosted)
        return;
    const QPoint globalTopLeft = mapToGlobal(QPoint(0, 0));
    QWidget* hostedParent = m_hosted->isWindow() ? nullptr : m_hosted->parentWidget();
    // Say the control is at screen (300,200) and a hosted child's parent is at (100,100); the
    // geometry then starts at (200,100).
    const QPoint topLeft = hostedParent ? hostedParent->mapFromGlobal(globalTopLeft) : globalTopLeft;
    m_hosted->setGeometry(QRect(topLeft, size()));
    // Visibility follows the control's, so placing while hidden also hides the hosted widget.
    m_hosted->setVisible(isVisible());
}

void CWndUI::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeHosted();
}

void CWndUI::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_hosted)
        m_hosted->hide();
}

void CWndUI::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    placeHosted();
}

void CWndUI::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeHosted();
}

void CWndUI::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange)
        watchAncestors();
}

bool CWndUI::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        // Hidden controls skip placing when an ancestor moves, and showEvent places them again.
        if (isVisible())
            placeHosted();
    }
    // The event is never consumed, so ancestors still handle their own moves and resizes.
    return QWidget::eventFilter(watched, event);
}

} // namespace vantorix::ui
