#pragma once

#include <functional>

#include "ui/kit/notification.h"

namespace vantorix::app {

// The editors of the main window that notifications are routed to. Each
// editor installs its handler when it is built; until then its
// notifications are passed on without effect.
enum class EditorArea {
    Mouse,           // DPI stages, report rate, pointer settings
    Keyboard,        // repeat, lock keys, report rate
    KeyAssignment,
    MacroRecording,  // recording and single-key capture
    MacroFiles,
    MacroEditor,
    Recoil,
    Lighting,
    AudioLighting,
    SynchronisedLighting,
    Headset,
    Profiles,
    Screen,
    Settings,
    Count,
};

using EditorHandler = std::function<void(const ui::Notification&, int number)>;

} // namespace vantorix::app
