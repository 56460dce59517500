/*
 * A list row that keeps selected and hot flags, restyles itself when either changes and reports
 * user actions through the notification signal. A left press selects it alone among its direct
 * sibling rows, or toggles it with Ctrl when the parent has the multi-select property. The release
 * sends a click, a left double click or Enter activates it, the context menu sends its screen
 * position, and entering or leaving sets the hot flag.
 */
#include "list_container_element.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>

#include "ui/kit/notification.h"

namespace vantorix::ui {

ListContainerElement::ListContainerElement(QWidget* parent) : QFrame(parent)
{
    // StrongFocus lets the row take focus so keyPressEvent can see Enter; WA_Hover asks for hover
    // events and repaints.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

void ListContainerElement::notify(const char* type, qint64 wParam, qint64 lParam)
{
    Q_EMIT notification(QString::fromLatin1(type), wParam, lParam);
}

void ListContainerElement::repolish()
{
    // Unpolish and polish make the style re-read the property selectors, since a style sheet does
    // not notice a changed property by itself.
    style()->unpolish(this);
    style()->polish(this);
    update();
}

void ListContainerElement::setSelected(bool selected)
{
    // An unchanged value returns early, so there is no restyle and no selectedChanged.
    if (m_selected == selected)
        return;
    m_selected = selected;
    repolish();
    Q_EMIT selectedChanged(selected);
}

void ListContainerElement::setHot(bool hot)
{
    if (m_hot == hot)
        return;
    m_hot = hot;
    repolish();
}

void ListContainerElement::selectAlone()
{
    if (QWidget* list = parentWidget()) {
        // Only direct children of the parent are cleared; rows nested deeper keep their state.
        // Each row that changes emits its own selectedChanged.
        for (auto* sibling : list->findChildren<ListContainerElement*>(Qt::FindDirectChildrenOnly)) {
            if (sibling != this)
                sibling->setSelected(false);
        }
    }
    setSelected(true);
}

bool ListContainerElement::activate()
{
    if (!isEnabled())
        return false;
    notify(notify::kItemActivate);
    return true;
}

void ListContainerElement::mousePressEvent(QMouseEvent* event)
{
    // Disabled rows and other buttons go to QFrame, so they leave the selection alone.
    if (!isEnabled() || event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    const bool multi = parentWidget() && parentWidget()->property(kMultiSelectProperty).toBool();
    if (multi && (event->modifiers() & Qt::ControlModifier))
        setSelected(!m_selected);
    else
        selectAlone();
}

void ListContainerElement::mouseReleaseEvent(QMouseEvent* event)
{
    // A disabled row's release goes to QFrame, so no click is sent.
    if (isEnabled() && event->button() == Qt::LeftButton)
        notify(notify::kItemClick);
    else
        QFrame::mouseReleaseEvent(event);
}

void ListContainerElement::mouseDoubleClickEvent(QMouseEvent* event)
{
    // There is no enabled check here because activate makes it.
    if (event->button() == Qt::LeftButton)
        activate();
}

void ListContainerElement::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        activate();
        return;
    }
    QFrame::keyPressEvent(event);
}

void ListContainerElement::contextMenuEvent(QContextMenuEvent* event)
{
    // The pointer's screen position travels in the two parameters; this is sent even when the row
    // is disabled.
    notify(notify::kMenu, event->globalPos().x(), event->globalPos().y());
}

void ListContainerElement::enterEvent(QEnterEvent* event)
{
    QFrame::enterEvent(event);
    setHot(true);
}

void ListContainerElement::leaveEvent(QEvent* event)
{
    QFrame::leaveEvent(event);
    setHot(false);
}

} // namespace vantorix::ui
