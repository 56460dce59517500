/*
 * Links the input backend to one hook target at a time: the receivers it registers forward an
 * event only while a target is set and the stored mode passes that kind of event, and uninstall
 * clears both and removes only the backend parts that install added.
 */
#include "device_hook.h"

namespace vantorix {

namespace {

// Only exact listed values pass, so None, or a value that is no single listed mode, delivers no
// keys.
bool sendsKeys(HookMode mode)
{
    switch (mode) {
    case HookMode::SingleKey:
    case HookMode::HitKey:
    case HookMode::Macro:
    case HookMode::MacroBefore:
    case HookMode::MacroAfter:
    case HookMode::MacroReplace:
    case HookMode::MouseSingleKey:
    case HookMode::MouseHitKey:
    case HookMode::MouseMacro:
        return true;
    case HookMode::None:
        break;
    }
    return false;
}

bool sendsMouse(HookMode mode)
{
    return mode == HookMode::Macro || mode == HookMode::MacroBefore || mode == HookMode::MacroAfter
        || mode == HookMode::MacroReplace;
}

} // namespace

CDeviceHook::CDeviceHook(InputHook& backend) : m_backend(backend) {}

CDeviceHook::~CDeviceHook()
{
    uninstall();
}

// When the keyboard fails, false comes back with target and mode still cleared by the uninstall
// above, and the mouse part is never installed.
bool CDeviceHook::install(HookMode mode, HookTarget& target, Parts parts)
{
    uninstall();
    if (parts != Parts::MouseOnly) {
        m_keyboard = m_backend.installKeyboard([this](const HookKeyInput& input) {
            if (m_target && sendsKeys(m_mode))
                m_target->hookKey(m_mode, input);
        });
        if (!m_keyboard)
            return false;
    }
    if (parts != Parts::KeyboardOnly) {
        m_backend.installMouse([this](const HookMouseInput& input) {
            if (m_target && sendsMouse(m_mode))
                m_target->hookMouse(m_mode, input);
        });
        m_mouse = true;
    }
    m_target = &target;
    m_mode = mode;
    return true;
}

void CDeviceHook::uninstall()
{
    if (m_keyboard)
        m_backend.uninstallKeyboard();
    if (m_mouse)
        m_backend.uninstallMouse();
    m_keyboard = m_mouse = false;
    m_target = nullptr;
    m_mode = HookMode::None;
}

} // namespace vantorix
