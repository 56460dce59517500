/*
 * Moves a window by its caption through an event filter on the caption widget. A left press
 * records the point and its offset from the window's frame corner. A move past the drag distance
 * first asks the window system to move the window, and otherwise moves it by hand until release. A
 * double click can toggle maximised. The filter is a child of the caption and is deleted with it.
 */
#include "caption_drag.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include "maximise_buttons.h"

namespace vantorix::ui {

void CaptionDrag::enable(QWidget* caption, CaptionDoubleClick doubleClick)
{
    // A null caption does nothing; the new filter needs no keeping because the caption owns it.
    if (caption)
        new CaptionDrag(caption, doubleClick);
}

CaptionDrag::CaptionDrag(QWidget* caption, CaptionDoubleClick doubleClick)
    : QObject(caption), m_caption(caption), m_doubleClick(doubleClick)
{
    caption->installEventFilter(this);
}

bool CaptionDrag::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_caption)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        QWidget* window = m_caption->window();
        // A maximised window is not dragged, and the press goes on to the caption.
        if (window->isMaximized())
            return false;
        // The move starts once the pointer has travelled: a press that hands
        // the pointer to the window manager at once would swallow the second
        // click of a double click.
        m_state = State::Pressed;
        m_pressPoint = mouse->globalPosition().toPoint();
        m_grabOffset = m_pressPoint - window->frameGeometry().topLeft();
        // Consuming the press keeps the caption widget from seeing it.
        return true;
    }
    case QEvent::MouseButtonDblClick:
        // Any double click cancels a pending press, so it never turns into a move.
        m_state = State::Idle;
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton
            || m_doubleClick != CaptionDoubleClick::ToggleMaximised)
            return false;
        MaximiseButtons::toggle(m_caption->window());
        return true;
    case QEvent::MouseMove: {
        if (m_state == State::Idle)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->globalPosition().toPoint();
        QWidget* window = m_caption->window();
        if (m_state == State::Pressed) {
            // Moves shorter than the drag distance are consumed without moving the window, so the
            // small jitter of a click does not drag.
            if ((at - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
                return true;
            // The window manager moves it where it can (Wayland allows nothing else).
            if (QWindow* handle = window->windowHandle(); handle && handle->startSystemMove()) {
                // After the hand-off the state is Idle, so later moves and the release fall
                // through to the caption.
                m_state = State::Idle;
                return true;
            }
            m_state = State::Dragging;
        }
        // With the press at screen (500,300) and the frame corner at (400,280), the offset is
        // (100,20), so a pointer at (650,310) puts the frame at (550,290).
        window->move(at - m_grabOffset);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (m_state == State::Idle)
            return false;
        m_state = State::Idle;
        return true;
    default:
        return false;
    }
}

} // namespace vantorix::ui
