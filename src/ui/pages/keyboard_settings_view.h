#pragma once

#include <memory>

#include <QObject>
#include <QPointer>

#include "devices/keyboard_system_settings.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QSlider;

namespace vantorix {
class CQuillonKeyboardDevice;
class TimerService;
}

namespace vantorix::ui {

class DevicePageView;
class KeyRepeatField;
class Skin;

// The keyboard page's settings tab and key tool tips: the view of the
// keyboard model's system settings (Win key lock, W lock, 6-key mode, key
// repeat rate and delay with their test field, polling rate). It fills the
// controls from the model; what the user changes goes to the model, which
// saves the profile, and the settings the keyboard itself keeps are then
// written to it on the page's write queue (a failed write is told there).
// Repeat rate and delay live only in the profile: the keyboard has no place
// for them; the test field lets the user feel them.
class KeyboardSettingsView : public QObject {
    Q_OBJECT
public:
    // The page must show a keyboard and outlive the view (it owns it). Timers for the
    // repeat test field come from `timers` when given (it must outlive the
    // view), else from the Qt event loop.
    KeyboardSettingsView(DevicePageView& page, const Skin& skin, TimerService* timers = nullptr);
    ~KeyboardSettingsView() override;

    // Shows the model again: every control, the test field emptied, and the
    // key tool tips.
    void refresh();

    KeyRepeatField* repeatField() const { return m_repeatField.get(); }

private:
    void connectInput();
    void change(KeyboardSetting setting, int value);
    void resetRepeat();
    void showTexts();
    void showRepeatDelay(int delayIndex);

    DevicePageView& m_page;
    CQuillonKeyboardDevice& m_keyboard;
    const Skin& m_skin;
    std::unique_ptr<TimerService> m_ownTimers;
    std::unique_ptr<KeyRepeatField> m_repeatField;
    QPointer<QSlider> m_rateSlider;
    QPointer<QLabel> m_delayLabel;
    QPointer<QLineEdit> m_testField;
    bool m_showing = false; // controls set by the program, not the user
};

} // namespace vantorix::ui
