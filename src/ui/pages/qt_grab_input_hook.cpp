/*
 * Turns Qt's own input events into the recorder's hook reports. Installing a key or mouse receiver
 * stores it, and updateFilter keeps one application-wide event filter in place while at least one
 * receiver is set, removing it once both are cleared. installKeyboard also grabs the keyboard for
 * the given widget's top-level window, and uninstallKeyboard releases that grab. eventFilter acts
 * only on events delivered to a QWindow: it turns native key scan codes and the five listed mouse
 * buttons into receiver calls, and decides for each kind whether the event goes on to the
 * controls.
 */
#include "qt_grab_input_hook.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

#include "macros/mouse_event_table.h"
#include "profiles/kernel_key_codes.h"

namespace vantorix::ui {

namespace {

// Lock keys keep working while recording.
bool isLockKey(int key)
{
    return key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == Qt::Key_ScrollLock;
}

// Gives each Qt button its hook down and up messages and, for the two extra buttons, which X
// button it is; the first three carry 0.
struct ButtonMessages {
    Qt::MouseButton button;
    int down;
    int up;
    int xButton;
};
constexpr ButtonMessages kButtons[] = {
    {Qt::LeftButton, kLeftButtonDown, kLeftButtonUp, 0},
    {Qt::RightButton, kRightButtonDown, kRightButtonUp, 0},
    {Qt::MiddleButton, kMiddleButtonDown, kMiddleButtonUp, 0},
    {Qt::BackButton, kXButtonDown, kXButtonUp, kFirstXButton},
    {Qt::ForwardButton, kXButtonDown, kXButtonUp, kSecondXButton},
};

} // namespace

QtGrabInputHook::QtGrabInputHook(QWidget* window) : m_window(window) {}

QtGrabInputHook::~QtGrabInputHook()
{
    // Both uninstalls run here, so a destroyed hook leaves behind no keyboard grab and no
    // application filter.
    uninstallKeyboard();
    uninstallMouse();
}

void QtGrabInputHook::updateFilter()
{
    // The filter is added only when going from no receiver to some receiver, and removed only on
    // the way back, so it is never installed twice.
    const bool wanted = m_keys || m_mouse;
    if (wanted == m_filtering)
        return;
    m_filtering = wanted;
    if (wanted)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool QtGrabInputHook::installKeyboard(KeyReceiver receiver)
{
    // Without a window there is nothing to grab: the receiver is not stored and false is returned.
    if (!m_window)
        return false;
    m_keys = std::move(receiver);
    m_window->window()->grabKeyboard();
    updateFilter();
    return true;
}

void QtGrabInputHook::uninstallKeyboard()
{
    // The release happens only if a receiver was set, so a second call, or a call before
    // installKeyboard, releases nothing.
    if (m_keys && m_window)
        m_window->window()->releaseKeyboard();
    m_keys = nullptr;
    updateFilter();
}

void QtGrabInputHook::installMouse(MouseReceiver receiver)
{
    // Mouse buttons need no grab, because they are only watched here and are never taken from the
    // controls.
    m_mouse = std::move(receiver);
    updateFilter();
}

void QtGrabInputHook::uninstallMouse()
{
    m_mouse = nullptr;
    updateFilter();
}

bool QtGrabInputHook::eventFilter(QObject* watched, QEvent* event)
{
    // Each input event reaches its top-level window once before it goes to
    // a control (and perhaps on to its parents): it is taken there.
    if (!qobject_cast<QWindow*>(watched))
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        if (!m_keys)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (isLockKey(key->key()))
            return false;
        // The keyboard's repeats arrive as presses, as the hook reports
        // them; their releases are not reported.
        if (event->type() == QEvent::KeyRelease && key->isAutoRepeat())
            return true;
        // Only codes at or above kNativeScanCodeOffset are converted: the offset is taken off to
        // get the kernel code, which maps to the hook's scan code and extended flag. A code that
        // maps to nothing is still swallowed.
        const quint32 native = key->nativeScanCode();
        if (native >= kNativeScanCodeOffset)
            if (const std::optional<HookKey> hook = hookKeyOfKernelCode(native - kNativeScanCodeOffset)) {
                const KeyReceiver receiver = m_keys; // it may uninstall us
                receiver({event->type() == QEvent::KeyPress, hook->scanCode, hook->extended});
            }
        // Every key except the lock keys is consumed, whether or not it was reported.
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        if (!m_mouse)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A button not in the table is ignored. A matching button is reported with its screen
        // position, and a press or release selects the down or up message.
        for (const ButtonMessages& row : kButtons)
            if (row.button == mouse->button()) {
                const QPoint at = mouse->globalPosition().toPoint();
                // The receiver is copied for the same reason as the key receiver: the call may
                // uninstall the hook.
                const MouseReceiver receiver = m_mouse;
                receiver({event->type() == QEvent::MouseButtonPress ? row.down : row.up, row.xButton, at.x(), at.y()});
            }
        // Mouse events always pass on, so the controls still receive each click.
        return false;
    }
    default:
        return false;
    }
}

} // namespace vantorix::ui
