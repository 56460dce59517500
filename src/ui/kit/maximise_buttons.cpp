/*
 * Shows exactly one of the window's two caption buttons according to whether the window is
 * maximised, and updates them on each WindowStateChange the filter sees.
 */
#include "maximise_buttons.h"

#include <QAbstractButton>
#include <QEvent>
#include <QWidget>

#include "find_control.h"

namespace vantorix::ui {

void MaximiseButtons::follow(QWidget* window)
{
    // The new object is parented to the window, which deletes it; no other pointer to it is kept.
    if (window)
        new MaximiseButtons(window);
}

void MaximiseButtons::toggle(QWidget* window)
{
    if (window->isMaximized())
        window->showNormal();
    else
        window->showMaximized();
}

MaximiseButtons::MaximiseButtons(QWidget* window) : QObject(window), m_window(window)
{
    // Both buttons are looked up once, so a button added to the window later is not followed.
    m_maxButton = findControl<QAbstractButton>(window, QStringLiteral("maxbtn"));
    m_restoreButton = findControl<QAbstractButton>(window, QStringLiteral("restorebtn"));
    window->installEventFilter(this);
    show();
}

void MaximiseButtons::show()
{
    const bool maximised = m_window->isMaximized();
    if (m_maxButton)
        m_maxButton->setVisible(!maximised);
    if (m_restoreButton)
        m_restoreButton->setVisible(maximised);
}

bool MaximiseButtons::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::WindowStateChange)
        show();
    // Returns false so the window still gets every event.
    return false;
}

} // namespace vantorix::ui
