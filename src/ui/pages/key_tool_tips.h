#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include <QString>

#include "profiles/profile_records.h"

namespace vantorix {
class CQuillonKeyboardDevice;
class LightEditor;
}

namespace vantorix::ui {

class DevicePageView;
class TextResources;

// The tool tips of a keyboard page's key buttons: each key names what it is
// from the factory (the title) and what it is set to do now, and shows the
// changed mark while the two differ. Names are language texts, so they are
// shown again after a language change. A key whose assignment has no name
// keeps the tip it had.
void showKeyboardKeyToolTips(DevicePageView& page, const CQuillonKeyboardDevice& keyboard,
                             const TextResources& texts);

// A tool tip of a title line over a text line.
QString keyToolTipText(const QString& title, const QString& text);

// What a mouse button is (the language text of its name) and what it is set
// to do (empty when no name fits the assignment).
struct MouseButtonName {
    QString title;
    QString assigned;
};
MouseButtonName mouseButtonName(std::size_t button, const KeyAssignment& assignment,
                                std::span<const std::string> macroNames, const TextResources& texts);

// The lighting tip of a page's LED buttons (and the mouse's logo): the
// lighting, then the effect the device shows now, in the user's language.
QString lightingToolTip(const LightEditor& editor, const TextResources& texts);

// Gives the page's LED buttons that are not keys, and its "logo", the
// lighting tip, made when it is asked for so it always names the current
// effect in the current language.
void installLightingToolTips(DevicePageView& page, const TextResources& texts);

} // namespace vantorix::ui
