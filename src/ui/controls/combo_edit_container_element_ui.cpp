/*
 * Builds a macro action row from the current skin's layout and finds its two labels and delay edit
 * by name. It keeps a changed flag that option clicks and Enter in the edit set. The row owns a
 * timer service and a WindowTimers built on it, whose callback passes each timer id on as a timer
 * notification.
 */
#include "combo_edit_container_element_ui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/kit/find_control.h"
#include "ui/kit/notification.h"
#include "ui/kit/qt_timer_service.h"
#include "ui/kit/skin.h"
#include "ui/kit/window_timers.h"

namespace vantorix::ui {

// m_timerService is declared before m_timers, so it already exists when WindowTimers takes a
// reference to it.
CComboEditContainerElementUI::CComboEditContainerElementUI(QWidget* parent)
    : ListContainerElement(parent), m_timerService(std::make_unique<QtTimerService>()),
      m_timers(std::make_unique<WindowTimers>(*m_timerService,
                                              [this](int id) { notify(notify::kTimer, id); }))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (const Skin* skin = Skin::current()) {
        // With no current skin, or a layout that does not load, no row is added; the delay edit is
        // connected only when it is found.
        if (QWidget* row = skin->loadLayout(QLatin1String(kLayoutFile), this)) {
            layout->addWidget(row);
            watchChildren(row);
        }
    }
    m_text1 = findControl<QLabel>(this, QStringLiteral("text1"));
    m_text2 = findControl<QLabel>(this, QStringLiteral("text2"));
    m_delayEdit = findControl<QLineEdit>(this, QStringLiteral("delay_edit"));
    if (m_delayEdit)
        connect(m_delayEdit, &QLineEdit::returnPressed, this, [this] { m_changed = true; });
}

// The destructor is defined here and not in the header, because the header only declares
// TimerService and WindowTimers and unique_ptr needs complete types to delete them.
CComboEditContainerElementUI::~CComboEditContainerElementUI() = default;

void CComboEditContainerElementUI::watchChildren(QWidget* root)
{
    // A user toggle of any option in the row marks it changed.
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        // clicked fires on user clicks but not on setChecked, so filling the row from code leaves
        // the mark clear. Only buttons that exist at this call get connected.
        if (!button->isCheckable())
            continue;
        connect(button, &QAbstractButton::clicked, this, [this] { m_changed = true; });
    }
}

void CComboEditContainerElementUI::keyPressEvent(QKeyEvent* event)
{
    // Enter typed into the delay edit reaches the row too; that one is the edit's.
    const bool ownKey = QApplication::focusWidget() == this;
    if (ownKey && isEnabled() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        activate();
        notify(notify::kReturn);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepting Enter that comes from elsewhere stops it from reaching parent widgets.
        event->accept();
        return;
    }
    ListContainerElement::keyPressEvent(event);
}

} // namespace vantorix::ui
