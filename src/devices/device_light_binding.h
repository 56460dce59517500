#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devices/quillon_usb_device.h"
#include "lighting/light_editor.h"

namespace vantorix {

// Between a device model and its lighting panel: what the panel lists and
// shows for the device, and the device operations behind each step of a
// LightChange.

// The lists a device's panel offers; read once when the page is built and
// again when the device reloads its name lists.
struct LightPanelLists {
    std::vector<std::string> effectNames; // language keys, then the user effects' own names
    std::vector<bool> effectVisible;
    std::vector<std::uint8_t> modeCodes;   // the device code of each built-in effect
    std::vector<std::string> zones;        // keyboard zone sub-modes (language keys)
    std::vector<std::string> customGroups; // keyboard custom colour groups (plain names)
    std::vector<std::string> audioEffects; // language keys
};
LightPanelLists lightPanelListsOf(CQuillonUSBDevice& device);

// Fills the editor from the device: kind, lists, the device's settings.
void fillLightEditor(LightEditor& editor, CQuillonUSBDevice& device, const LightPanelLists& lists);

// Runs the change's steps on the device in order. 1 when every device write
// succeeded, otherwise the first failing write's result (the later steps
// still run: the profile keeps what the user chose). The window runs it on
// the device's write queue, never on its own thread. SameMode is the
// caller's.
int runLightSteps(CQuillonUSBDevice& device, const LightChange& change, ScreenSize screen);

} // namespace vantorix
