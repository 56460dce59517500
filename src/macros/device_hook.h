#pragma once

#include "input_hook.h"

namespace vantorix {

// Which message a recorded event becomes; one bit at a time.
enum class HookMode : unsigned {
    None = 0,
    SingleKey = 1,      // capture one key for the key assignment editor
    HitKey = 2,
    Macro = 4,          // append to the macro
    MacroBefore = 8,    // insert before the selected row
    MacroAfter = 16,    // insert after the selected row
    MacroReplace = 32,  // replace the selected row's key or button
    MouseSingleKey = 256,
    MouseHitKey = 512,
    MouseMacro = 1024,
};

// Receives what the hook captured, with the mode it was installed with.
class HookTarget {
public:
    virtual ~HookTarget() = default;
    virtual void hookKey(HookMode mode, const HookKeyInput& input) = 0;
    virtual void hookMouse(HookMode mode, const HookMouseInput& input) = 0;
};

// The recorder's hook: installs the backend's keyboard and mouse parts for
// one target and one mode at a time. Keyboard events are delivered for the
// modes that have a keyboard message, mouse buttons for the four macro modes
// (4, 8, 16, 32); other modes deliver nothing. Uninstalls when destroyed.
class CDeviceHook {
public:
    explicit CDeviceHook(InputHook& backend);
    ~CDeviceHook();
    CDeviceHook(const CDeviceHook&) = delete;
    CDeviceHook& operator=(const CDeviceHook&) = delete;

    enum class Parts { KeyboardAndMouse, KeyboardOnly, MouseOnly };
    // Removes what an earlier install set up, then installs for `target`.
    // False when the keyboard was asked for and could not be had.
    bool install(HookMode mode, HookTarget& target, Parts parts = Parts::KeyboardAndMouse);
    void uninstall();

    HookMode mode() const { return m_mode; }
    bool installed() const { return m_target != nullptr; }

private:
    InputHook& m_backend;
    HookTarget* m_target = nullptr;
    HookMode m_mode = HookMode::None;
    bool m_keyboard = false;
    bool m_mouse = false;
};

} // namespace vantorix
