#include "caption_drag.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace vantorix::ui {

void CaptionDrag::enable(QWidget* caption)
{
    if (caption)
        new CaptionDrag(caption);
}

CaptionDrag::CaptionDrag(QWidget* caption) : QObject(caption), m_caption(caption)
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
        if (window->isMaximized())
            return false;
        // The window manager moves it where it can (Wayland allows nothing else).
        if (QWindow* handle = window->windowHandle(); handle && handle->startSystemMove())
            return true;
        m_dragging = true;
        m_grabOffset = mouse->globalPosition().toPoint() - window->frameGeometry().topLeft();
        return true;
    }
    case QEvent::MouseMove:
        if (m_dragging) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            m_caption->window()->move(mouse->globalPosition().toPoint() - m_grabOffset);
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (m_dragging) {
            m_dragging = false;
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace vantorix::ui
