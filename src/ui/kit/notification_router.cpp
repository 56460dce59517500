/*
 * Turns signals and events of one window's widgets into Notification values passed to a single
 * handler: clicks, option changes, slider values, combo, line-edit and item-view actions, focus
 * changes, and the window's first show and its resizes. attach() walks a subtree, and attachOne()
 * connects each widget once and installs the filter. Through that filter, a ChildPolished event on
 * an attached widget attaches the new subtree. The standard connections go only to named widgets
 * whose names do not start with "qt_"; any widget that declares the notification signal is
 * connected regardless of its name. Widgets of other top-level windows are skipped.
 */
#include "notification_router.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QChildEvent>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QResizeEvent>

namespace vantorix::ui {
namespace {

// Qt's internal children carry names starting with "qt_", and handlers match controls by name, so
// both those and unnamed widgets are left out.
bool isNamedControl(const QWidget* widget)
{
    const QString name = widget->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

// The signal is found by signature string, so a class needs only to declare it; an invalid
// QMetaMethod means none.
QMetaMethod ownNotificationSignal(const QObject* object)
{
    const QMetaObject* meta = object->metaObject();
    const int index = meta->indexOfSignal(kNotificationSignal);
    return index < 0 ? QMetaMethod() : meta->method(index);
}

} // namespace

// The window owns the router, and the filter on the window delivers Show and Resize.
NotificationRouter::NotificationRouter(QWidget* window, Handler handler)
    : QObject(window), m_window(window), m_handler(std::move(handler))
{
    if (window)
        window->installEventFilter(this);
}

bool NotificationRouter::isOwnWindowWidget(const QWidget* widget) const
{
    // A window of its own (a dialog owned by this one, a menu) has its own
    // router; its caption buttons must not act on this window too.
    return !m_window || widget->window() == m_window;
}

void NotificationRouter::attach(QWidget* root)
{
    if (!root || !isOwnWindowWidget(root))
        return;
    // The first root attached becomes the sender of window notifications.
    if (!m_root)
        m_root = root;
    attachOne(root);
    for (QWidget* child : root->findChildren<QWidget*>())
        if (isOwnWindowWidget(child))
            attachOne(child);
}

void NotificationRouter::raise(const QString& type, QObject* sender, qint64 wParam, qint64 lParam)
{
    if (!m_handler)
        return;
    // The sender's name is read when the notification is raised; a null sender gives an empty
    // name.
    Notification notification{type, sender ? sender->objectName() : QString(), sender, wParam, lParam};
    m_handler(notification);
}

QObject* NotificationRouter::windowSender() const
{
    if (m_root)
        return m_root;
    return m_window;
}

void NotificationRouter::attachOne(QWidget* widget)
{
    if (m_attached.contains(widget))
        return;
    m_attached.insert(widget);
    // Both sets are cleared on destruction, so a new object at a reused address is attached afresh
    // and no stale slider entry remains.
    connect(widget, &QObject::destroyed, this, [this](QObject* gone) {
        m_attached.remove(gone);
        m_sliderPending.remove(gone);
    });
    // Every widget is watched so that subtrees added later are found.
    widget->installEventFilter(this);

    // Done before the name check, so an unnamed control's own signal still reaches the handler.
    connectOwnSignal(widget);
    if (!isNamedControl(widget))
        return;
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        connectButton(button);
    else if (auto* slider = qobject_cast<QAbstractSlider*>(widget))
        connectSlider(slider);
    else if (auto* combo = qobject_cast<QComboBox*>(widget))
        connectCombo(combo);
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
        connectLineEdit(edit);
    else if (auto* view = qobject_cast<QAbstractItemView*>(widget))
        connectItemView(view);
}

void NotificationRouter::connectOwnSignal(QWidget* widget)
{
    const QMetaMethod signal = ownNotificationSignal(widget);
    if (!signal.isValid())
        return;
    // indexOfSlot finds the slot only when it is declared as a slot in this class's meta-object.
    const int slotIndex = metaObject()->indexOfSlot("onControlNotification(QString,qint64,qint64)");
    connect(widget, signal, this, metaObject()->method(slotIndex));
}

void NotificationRouter::onControlNotification(const QString& type, qint64 wParam, qint64 lParam)
{
    // sender() is the control that emitted the signal.
    raise(type, sender(), wParam, lParam);
}

void NotificationRouter::connectButton(QAbstractButton* button)
{
    // pressed() comes before any toggle of a user click (mouse, keyboard or
    // click()); a toggle without it is the program's.
    connect(button, &QAbstractButton::pressed, this, [this, button] {
        m_pressed = button;
        m_pressedWasChecked = button->isChecked();
    });
    connect(button, &QAbstractButton::clicked, this, [this, button] {
        // The pressed record is consumed here, so a later click without a press is not paired with
        // it.
        const bool wasPressed = m_pressed == button;
        const bool wasChecked = m_pressedWasChecked;
        m_pressed = nullptr;
        // The handler may delete the button or the router, so both are checked again before the
        // second notification.
        QPointer<QAbstractButton> alive(button);
        QPointer<NotificationRouter> self(this);
        raise(QString::fromLatin1(notify::kClick), button);
        // As option controls did: the click first, then the selection, and
        // only for a real change (an exclusive option clicked again stays).
        if (self && alive && alive->isCheckable() && wasPressed && alive->isChecked() != wasChecked)
            raise(QString::fromLatin1(notify::kSelectChanged), alive, alive->isChecked() ? 1 : 0);
    });
}

void NotificationRouter::connectSlider(QAbstractSlider* slider)
{
    // actionTriggered comes before the slider takes the new value; the
    // notification is raised once it has, so handlers read the new value.
    connect(slider, &QAbstractSlider::actionTriggered, this, [this, slider](int action) {
        // An action that leaves the value as it is sets nothing pending.
        if (slider->sliderPosition() == slider->value())
            return;
        const bool dragging = action == QAbstractSlider::SliderMove && slider->isSliderDown();
        // A tracked drag gives movevaluechanged; steps, pages and keys give valuechanged. A newer
        // action replaces the one pending for the same slider.
        m_sliderPending.insert(slider, dragging ? notify::kMoveValueChanged : notify::kValueChanged);
    });
    connect(slider, &QAbstractSlider::valueChanged, this, [this, slider](int value) {
        // A value set by the program has no pending action, so it raises nothing.
        const char* type = m_sliderPending.take(slider);
        if (type)
            raise(QString::fromLatin1(type), slider, value);
    });
    // Without tracking the value stays while dragging; the position moves.
    connect(slider, &QAbstractSlider::sliderMoved, this, [this, slider](int position) {
        // With tracking on, drag steps go through the pending path instead.
        if (!slider->hasTracking())
            raise(QString::fromLatin1(notify::kMoveValueChanged), slider, position);
    });
    connect(slider, &QAbstractSlider::sliderReleased, this, [this, slider] {
        // Without tracking the value is taken right after this signal and
        // announced through the pending path above.
        if (slider->sliderPosition() != slider->value())
            return;
        // With tracking on, the position already equals the value at release, so a drag from 10 to
        // 40 ends with valuechanged 40 after its movevaluechanged steps.
        raise(QString::fromLatin1(notify::kValueChanged), slider, slider->value());
    });
}

void NotificationRouter::connectCombo(QComboBox* combo)
{
    // activated comes only from the user's choice, not from setCurrentIndex, and carries the index
    // as wParam.
    connect(combo, &QComboBox::activated, this, [this, combo](int index) {
        raise(QString::fromLatin1(notify::kItemSelect), combo, index);
    });
}

void NotificationRouter::connectLineEdit(QLineEdit* edit)
{
    // textEdited, unlike textChanged, is not emitted for setText.
    connect(edit, &QLineEdit::textEdited, this,
            [this, edit] { raise(QString::fromLatin1(notify::kTextChanged), edit); });
    connect(edit, &QLineEdit::returnPressed, this,
            [this, edit] { raise(QString::fromLatin1(notify::kReturn), edit); });
}

void NotificationRouter::connectItemView(QAbstractItemView* view)
{
    connect(view, &QAbstractItemView::clicked, this, [this, view](const QModelIndex& index) {
        // Only the row is reported; the column is dropped.
        raise(QString::fromLatin1(notify::kItemClick), view, index.row());
    });
    connect(view, &QAbstractItemView::activated, this, [this, view](const QModelIndex& index) {
        raise(QString::fromLatin1(notify::kItemActivate), view, index.row());
    });
    if (QItemSelectionModel* selection = view->selectionModel()) {
        connect(selection, &QItemSelectionModel::currentRowChanged, this,
                [this, view](const QModelIndex& current, const QModelIndex& previous) {
                    // The selection model's signal is not blocked together with the view, so code
                    // that blocks the view's signals silences this one as well.
                    if (view->signalsBlocked())
                        return;
                    // wParam is the new row and lParam the previous row; an invalid index gives
                    // -1.
                    raise(QString::fromLatin1(notify::kItemSelect), view, current.row(), previous.row());
                });
    }
}

bool NotificationRouter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        // windowinit is raised once per router, on the first Show; later shows raise nothing.
        if (watched == m_window && !m_windowInitSent) {
            m_windowInitSent = true;
            raise(QString::fromLatin1(notify::kWindowInit), windowSender());
        }
        break;
    case QEvent::Resize:
        if (watched == m_window) {
            const QSize size = static_cast<QResizeEvent*>(event)->size();
            // wParam is the new width and lParam the new height.
            raise(QString::fromLatin1(notify::kWindowSize), windowSender(), size.width(), size.height());
        }
        break;
    case QEvent::ChildPolished:
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) {
            // Only children of attached widgets are taken; attach() itself skips widgets of other
            // windows.
            if (m_attached.contains(watched) && !m_attached.contains(child))
                attach(child);
        }
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        auto* widget = qobject_cast<QWidget*>(watched);
        // The window itself, unnamed controls and controls that cannot take focus raise nothing.
        if (!widget || watched == m_window || !isNamedControl(widget) || widget->focusPolicy() == Qt::NoFocus)
            break;
        // A popup (a combo's list, a context menu) takes the focus only for a moment.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
            break;
        // FocusIn gives setfocus and FocusOut gives killfocus.
        raise(QString::fromLatin1(event->type() == QEvent::FocusIn ? notify::kSetFocus : notify::kKillFocus),
              widget);
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vantorix::ui
