/*
 * Builds the lists a device's lighting panel shows and carries out the steps of a LightChange on
 * the device. lightPanelListsOf gathers built-in and user effect names for the device's kind, and
 * for a keyboard also its zones and custom groups. fillLightEditor pushes those lists and then the
 * device's current settings into the editor. runLightSteps looks each requested step up in a table
 * of small functions, each returning 1 unless a device write failed. Work for one kind reaches the
 * keyboard, mouse or accessory class by downcasting on objectKind().
 */
#include "device_light_binding.h"

#include <array>

#include "devices/accessory_device.h"
#include "devices/quillon_keyboard_device.h"
#include "devices/quillon_mouse_device.h"
#include "profiles/light_names.h"

namespace vantorix {
namespace {

// The panel's brightness and speed run 0..4 on every kind.
constexpr int kLevelMax = 4;
// The keyboard's custom colour groups the panel offers.
constexpr int kCustomGroupsShown = 5;
// Audio effects 0..3; effect 3 colours by itself (its colour half is disabled).
constexpr std::array<const char*, 4> kAudioEffectKeys = {"light_mode_music", "light_mode_flow", "light_mode_pulse",
                                                         "light_mode_rainbow"};

// Null for every kind but the keyboard, so keyboard-only work is skipped with one test.
CQuillonKeyboardDevice* keyboardOf(CQuillonUSBDevice& device)
{
    return device.objectKind() == DeviceKind::Keyboard ? static_cast<CQuillonKeyboardDevice*>(&device) : nullptr;
}

struct EffectSources {
    std::vector<BuiltinEffect> builtin;
    std::vector<std::string> user;
};

// The mouse pad and the headset share the accessory name lists. Any other kind yields empty lists,
// so its panel offers no effects.
EffectSources effectSourcesOf(CQuillonUSBDevice& device)
{
    switch (device.objectKind()) {
    case DeviceKind::Keyboard: {
        auto& keyboard = static_cast<CQuillonKeyboardDevice&>(device);
        return {keyboard.builtinEffectList(), keyboard.userEffectNameList()};
    }
    case DeviceKind::Mouse: {
        auto& mouse = static_cast<CQuillonMouseDevice&>(device);
        return {mouse.builtinEffects(), mouse.userEffectNames()};
    }
    case DeviceKind::MousePad:
    case DeviceKind::Headset: {
        const AccessoryNameLists& names = static_cast<AccessoryDevice&>(device).nameLists();
        return {names.builtinEffects, names.userEffectNames};
    }
    default:
        return {};
    }
}

// What one step does on the device; 1 unless a device write failed.
using StepRun = int (*)(CQuillonUSBDevice&, const LightChange&, ScreenSize);

// A keyboard-only step; other kinds have nothing to do for it.
int keyboardStep(CQuillonUSBDevice& device, void (*run)(CQuillonKeyboardDevice&))
{
    // Reports 1 whether or not the device is a keyboard, because the keyboard calls made through
    // it return nothing.
    if (CQuillonKeyboardDevice* keyboard = keyboardOf(device))
        run(*keyboard);
    return 1;
}

struct StepRow {
    LightStep step;
    StepRun run;
};

// Only WriteSettings passes on a device write's result; every other row returns 1. A step with no
// row here does nothing in runLightSteps.
constexpr StepRow kStepRuns[] = {
    {LightStep::ClearFollow,
     [](CQuillonUSBDevice& d, const LightChange&, ScreenSize) {
         d.channel().setSynchronisedLighting(false);
         return 1;
     }},
    {LightStep::Follow,
     [](CQuillonUSBDevice& d, const LightChange&, ScreenSize) {
         d.channel().setSynchronisedLighting(true);
         return 1;
     }},
    {LightStep::SelectCustomGroup,
     [](CQuillonUSBDevice& d, const LightChange& c, ScreenSize) {
         if (CQuillonKeyboardDevice* keyboard = keyboardOf(d))
             keyboard->UseCustomGroup(c.setting.customGroup);
         return 1;
     }},
    {LightStep::SetLightSetting,
     [](CQuillonUSBDevice& d, const LightChange& c, ScreenSize) {
         d.SetLightSetting(c.setting);
         return 1;
     }},
    {LightStep::SetAudioLightSetting,
     [](CQuillonUSBDevice& d, const LightChange& c, ScreenSize) {
         d.SetAudioLightSetting(c.audio);
         return 1;
     }},
    {LightStep::SaveProfile,
     [](CQuillonUSBDevice& d, const LightChange&, ScreenSize) {
         d.SaveProfile();
         return 1;
     }},
    {LightStep::ApplyProfile,
     [](CQuillonUSBDevice& d, const LightChange&, ScreenSize) {
         d.ApplyLightSetting();
         return 1;
     }},
    {LightStep::WriteSettings,
     [](CQuillonUSBDevice& d, const LightChange&, ScreenSize s) {
         // The screen size is passed through unchanged. This result becomes the overall result
         // only if it is the first one not equal to 1.
         return d.WriteDeviceSettings(0, 0, 1, s.width, s.height);
     }},
    {LightStep::ReloadCustomGroup,
     [](CQuillonUSBDevice& d, const LightChange&, ScreenSize) {
         return keyboardStep(d, [](CQuillonKeyboardDevice& k) { k.ReloadCustomGroup(); });
     }},
    {LightStep::CustomColourBright,
     [](CQuillonUSBDevice& d, const LightChange&, ScreenSize) {
         return keyboardStep(d, [](CQuillonKeyboardDevice& k) { k.FillCustomGroup(true); });
     }},
    {LightStep::CustomColourOff,
     [](CQuillonUSBDevice& d, const LightChange&, ScreenSize) {
         return keyboardStep(d, [](CQuillonKeyboardDevice& k) { k.FillCustomGroup(false); });
     }},
};

} // namespace

LightPanelLists lightPanelListsOf(CQuillonUSBDevice& device)
{
    LightPanelLists lists;
    EffectSources sources = effectSourcesOf(device);
    // Built-ins come first, each with its own visibility flag, so effect i in effectNames is
    // built-in i. User effects follow and are always visible. Example: 3 built-ins and 2 user
    // effects give 5 names, and user effect 0 sits at index 3.
    for (const BuiltinEffect& effect : sources.builtin) {
        lists.effectNames.push_back(effect.name);
        lists.effectVisible.push_back(effect.visible);
    }
    // modeCodes is derived from the built-in list only; user effects get no code.
    for (int code : modeCodes(sources.builtin))
        lists.modeCodes.push_back(static_cast<std::uint8_t>(code));
    // The user names are moved out of the local sources, which are not read again.
    for (std::string& name : sources.user) {
        lists.effectNames.push_back(std::move(name));
        lists.effectVisible.push_back(true);
    }
    if (CQuillonKeyboardDevice* keyboard = keyboardOf(device)) {
        lists.zones = keyboard->lightZones();
        // The groups are offered as "1" to "5" by name, whatever the keyboard holds.
        for (int group = 1; group <= kCustomGroupsShown; ++group)
            lists.customGroups.push_back(std::to_string(group));
    }
    // Every kind is offered the same four audio effects.
    lists.audioEffects.assign(kAudioEffectKeys.begin(), kAudioEffectKeys.end());
    return lists;
}

void fillLightEditor(LightEditor& editor, CQuillonUSBDevice& device, const LightPanelLists& lists)
{
    editor.SetDeviceKind(device.objectKind());
    // Brightness and speed both range from 0 to kLevelMax.
    editor.SetEffectList(lists.effectNames, lists.effectVisible, kLevelMax, kLevelMax);
    editor.setZoneList(lists.zones);
    editor.setCustomGroupList(lists.customGroups);
    editor.setAudioEffectList(lists.audioEffects);
    const LightSetting setting = device.lightSetting();
    if (CQuillonKeyboardDevice* keyboard = keyboardOf(device))
        editor.SelectCustomGroup(keyboard->shownCustomGroup().value_or(setting.customGroup));
    editor.SetLightInfo(setting);
    editor.SetAudioLightInfo(device.GetAudioLightSetting());
}

int runLightSteps(CQuillonUSBDevice& device, const LightChange& change, ScreenSize screen)
{
    int result = 1;
    // Steps run in the change's order, and a step listed twice runs twice.
    for (LightStep step : change.steps)
        for (const StepRow& row : kStepRuns)
            if (row.step == step) {
                const int stepResult = row.run(device, change, screen);
                // Only the first failure is kept: step results 1, 0, -1 give 0. The later steps
                // still run.
                if (result == 1 && stepResult != 1)
                    result = stepResult;
            }
    return result;
}

} // namespace vantorix
