#pragma once

#include <cstdint>
#include <functional>

namespace vantorix {

// A key as the input hook reports it: the set-1 scan code with the extended
// flag, and whether it went down (a press, or a press repeated by the
// keyboard) or up.
struct HookKeyInput {
    bool press = false;
    std::uint8_t scanCode = 0;
    bool extended = false;
};

// A mouse button as the input hook reports it: the mouse message (513 left
// down ... 524 X button up, mouse_event_table.h), the X button number for
// 523 and 524, and the pointer's position on the screen.
struct HookMouseInput {
    int message = 0;
    int xButton = 0;
    int x = 0;
    int y = 0;
};

// Where keyboard and mouse input comes from while the program records it.
// A backend delivers each event synchronously, on the thread that installed
// it, to the receiver given at install, and stops delivering at uninstall.
// While the keyboard is installed the keys it delivers reach nothing else of
// the program, except the three lock keys.
class InputHook {
public:
    using KeyReceiver = std::function<void(const HookKeyInput&)>;
    using MouseReceiver = std::function<void(const HookMouseInput&)>;

    virtual ~InputHook() = default;

    // False when the keyboard cannot be had; nothing is delivered then.
    virtual bool installKeyboard(KeyReceiver receiver) = 0;
    virtual void uninstallKeyboard() = 0;
    virtual void installMouse(MouseReceiver receiver) = 0;
    virtual void uninstallMouse() = 0;
};

// A backend whose events the caller injects: for tests and for the demo.
class InjectedInputHook final : public InputHook {
public:
    bool installKeyboard(KeyReceiver receiver) override
    {
        if (m_refuseKeyboard)
            return false;
        m_keys = std::move(receiver);
        return true;
    }
    void uninstallKeyboard() override { m_keys = nullptr; }
    void installMouse(MouseReceiver receiver) override { m_mouse = std::move(receiver); }
    void uninstallMouse() override { m_mouse = nullptr; }

    // Delivered only while installed, as a real hook would.
    void key(const HookKeyInput& input) const
    {
        if (m_keys)
            m_keys(input);
    }
    void mouse(const HookMouseInput& input) const
    {
        if (m_mouse)
            m_mouse(input);
    }
    bool keyboardInstalled() const { return static_cast<bool>(m_keys); }
    bool mouseInstalled() const { return static_cast<bool>(m_mouse); }
    void refuseKeyboard(bool refuse) { m_refuseKeyboard = refuse; }

private:
    KeyReceiver m_keys;
    MouseReceiver m_mouse;
    bool m_refuseKeyboard = false;
};

} // namespace vantorix
